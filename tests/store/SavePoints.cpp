/*
 * Supplies the shared pieces for tests of operations that save the current card before acting: a
 * fixed list of named operations on a DataSource, a helper that types a name and a two-line note
 * into card 2 or into a new card added there, and the table those tests expect once that edit is
 * saved. editCard and rowsAfterSave must type the same two values into the same card, since each
 * test compares the saved file against rowsAfterSave.
 */
#include "tests/store/SavePoints.h"

#include "tests/support/Books.h"

namespace storetest {
namespace {

using store::DataSource;
using store::Field;
using testsupport::cards;

const std::string kTypedName = "Edited";
// The note has a CR LF break inside, so the saved row is compared with both characters in place.
const std::string kTypedNote = "first line\r\nsecond line";

}  // namespace

const std::vector<SavePoint>& savePoints() {
    static const std::vector<SavePoint> points = {
        {"MoveFirst", [](DataSource& data) { data.Recordset().MoveFirst(); }},
        {"MoveLast", [](DataSource& data) { data.Recordset().MoveLast(); }},
        {"MoveNext", [](DataSource& data) { data.Recordset().MoveNext(); }},
        {"MovePrevious", [](DataSource& data) { data.Recordset().MovePrevious(); }},
        {"AddNew", [](DataSource& data) { data.Recordset().AddNew(); }},
        {"Refresh", [](DataSource& data) { data.Refresh(); }},
        {"Close", [](DataSource& data) { data.Close(); }},
    };
    return points;
}

std::string name(EditedCard card) { return card == EditedCard::Stored ? "StoredCard" : "NewCard"; }

void editCard(store::Recordset& recordset, EditedCard card) {
    recordset.MoveNext();
    recordset.MoveNext();
    if (card == EditedCard::New) recordset.AddNew();
    recordset.SetField(Field::Name, kTypedName);
    recordset.SetField(Field::Other, kTypedNote);
}

std::vector<store::AddressRecord> rowsAfterSave(EditedCard card) {
    auto rows = cards(5);
    // A stored edit overwrites card 2 in place; a new card is appended as an empty record after
    // the five and then filled with the same two values.
    auto& edited = card == EditedCard::Stored ? rows[2] : rows.emplace_back();
    edited[Field::Name] = kTypedName;
    edited[Field::Other] = kTypedNote;
    return rows;
}

}  // namespace storetest
