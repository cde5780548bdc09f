#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/AddressRecord.h"
#include "store/Sqlite.h"
#include "store/TableLayout.h"

namespace store {

// One card as found in the table: the rowid that addresses it now, its UID
// (empty when the table has no column "UID" or the card none), its values.
struct StoredRow {
    std::int64_t rowid = 0;
    std::string uid;
    AddressRecord record;
};

// The same without copies, valid during a scan's call only.
struct CardView {
    std::int64_t rowid;
    std::string_view uid;
    std::array<std::string_view, kFieldCount> values;
};

using ChangedFields = std::bitset<kFieldCount>;

// What a write did. Only Done wrote anything; every other outcome leaves
// the book as it was.
struct Written {
    enum class Outcome {
        Done,
        // The card is no longer in the table (or, in a table whose rowids do
        // not last, its row now holds another card).
        Gone,
        // The table's own rules dropped the write without an error (an
        // ON CONFLICT IGNORE column, a trigger that ignores it).
        Dropped,
        // The write would have removed another card (a REPLACE conflict
        // clause, a trigger).
        RemovedAnother,
        // A card with this UID is in the book already.
        UidTaken,
        // A rule of the table refused the values (a UNIQUE or CHECK
        // constraint); `reason` says which, in SQLite's words.
        Refused,
        // Another program has saved other values in fields that the write
        // changes (see save()).
        Conflict,
    };
    Outcome outcome = Outcome::Done;
    // The card as the book now holds it (Done), or as it is while the write
    // was refused for a Conflict.
    StoredRow card;
    std::string reason;
    // Conflict: the fields another program changed to other values.
    ChangedFields conflicts;
};

// The one path by which cards are read from and written to a book's table
// "Address", laid out as inspectAddressTable() found it: the window's
// cursor, creating and importing, exporting, querying and syncing all go
// through it. Statements are prepared once; every seek goes through the
// rowid B-tree or the UID index, so no access depends on the number of
// cards. Throws sqlite::Failure.
//
// Every write commits only when exactly its own card was written and no
// other card went with it: outside a transaction in one of its own, inside
// the caller's under a savepoint where the table's rules could make it
// remove another card.
class AddressTable {
public:
    AddressTable(const sqlite::Connection& connection, TableLayout layout);
    ~AddressTable();
    AddressTable(const AddressTable&) = delete;
    AddressTable& operator=(const AddressTable&) = delete;

    const TableLayout& layout() const { return layout_; }
    const sqlite::Connection& connection() const { return connection_; }
    // For a transaction of the caller's that holds writes of this table.
    sqlite::Transaction::Statements& transactions() { return transaction_; }
    // The cards carry UIDs that each name one card.
    bool findsCardsByUid() const { return layout_.uidUnique; }

    std::optional<StoredRow> first();
    std::optional<StoredRow> last();
    std::optional<StoredRow> after(std::int64_t rowid);
    std::optional<StoredRow> before(std::int64_t rowid);
    std::optional<StoredRow> at(std::int64_t rowid);
    std::optional<StoredRow> withUid(std::string_view uid);

    // Calls `card` for every card in book order.
    void scan(const std::function<void(const CardView&)>& card);

    // Adds a card, with `uid` when not empty, else with a new random UID
    // when the book keeps UIDs.
    Written insert(const AddressRecord& record, std::string_view uid = {});
    // The same for values of which some may be missing: std::nullopt is
    // stored as NULL, no value, which reads as empty text.
    using Values = std::array<std::optional<std::string_view>, kFieldCount>;
    Written insert(const Values& values, std::string_view uid = {});
    // Writes the `changed` columns of `record` into the card at `rowid`, as
    // found by the caller in its transaction.
    Written update(std::int64_t rowid, const AddressRecord& record, ChangedFields changed);
    // Removes the card at `rowid`, as found by the caller in its transaction.
    Written remove(std::int64_t rowid);

    // The window's save of a card it showed as `shown` and the user edited
    // into `edited` (the `changed` fields), in a transaction of its own. It
    // finds the card again (by its UID, by a rowid that lasts, or else by a
    // rowid whose row still holds at least half of the shown card's filled
    // fields) and writes only the changed fields. A field that another
    // program has meanwhile saved with a third value is never overwritten:
    // the save is then refused as a Conflict. Fields the other program
    // changed and the user did not keep the other program's values.
    Written save(const StoredRow& shown, const AddressRecord& edited, ChangedFields changed);
    // The window's delete of the card shown as `shown`, found as save()
    // finds it; a card that is gone already is not looked for further.
    Written erase(const StoredRow& shown);

    // Every row removed or renumbered while a watched write runs.
    struct Watch;

    // A new random UID: "urn:uuid:" and a version 4 UUID.
    static std::string newUid();

private:
    std::optional<StoredRow> fetch(sqlite::Statement& statement);
    std::optional<StoredRow> find(const StoredRow& shown);
    sqlite::Statement& updateStatement(ChangedFields changed);
    // Runs a write with the watch armed; what a failure means, when it fails.
    // A UNIQUE failure of an insert that gave `uid` is UidTaken when the
    // book holds that UID.
    std::optional<Written> run(sqlite::Statement& statement, bool wasInTransaction,
                               std::string_view uid = {});
    // A write that changed no row: the table's rules dropped it, or the card is gone.
    Written notWritten(std::int64_t rowid);
    Written verify(std::int64_t rowid, const Values& values, ChangedFields changed);

    const sqlite::Connection& connection_;
    TableLayout layout_;
    sqlite::Transaction::Statements transaction_;
    sqlite::Statement savepoint_;
    sqlite::Statement release_;
    sqlite::Statement rollbackTo_;
    sqlite::Statement first_;
    sqlite::Statement last_;
    sqlite::Statement after_;
    sqlite::Statement before_;
    sqlite::Statement at_;
    std::optional<sqlite::Statement> withUid_;
    sqlite::Statement insert_;
    std::optional<sqlite::Statement> insertWithUid_;
    sqlite::Statement remove_;
    std::unique_ptr<Watch> watch_;
    // One UPDATE per set of changed columns, prepared when first needed.
    std::array<std::unique_ptr<sqlite::Statement>, (1u << kFieldCount)> updates_;
};

}  // namespace store
