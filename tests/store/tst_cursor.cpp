// The cursor's positions and flags after every move from every position, and
// what Delete, Refresh and AddNew do to the position and to the table.
#include <gtest/gtest.h>

#include "store/DataSource.h"
#include "tests/store/Recorder.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace storetest;
using namespace testsupport;
using store::AddressRecord;
using store::DataSource;
using store::Field;
using store::Recordset;
using Position = Recordset::Position;

// Where the cursor stands: on row 0, 1, ... in store order, or one of these.
constexpr int kBefore = -1;
// Negative values keep these positions apart from row indexes, which start at 0. reach and
// expectAt treat any other value as a row.
constexpr int kAfter = -2;
constexpr int kEmpty = -3;

// Gives the readable part of test names, for example 2 becomes Row2 and kAfter becomes EOF.
std::string atName(int at) {
    switch (at) {
        case kBefore:
            return "BOF";
        case kAfter:
            return "EOF";
        case kEmpty:
            return "Empty";
        default:
            return "Row" + std::to_string(at);
    }
}

enum class Move { First, Last, Next, Previous };

std::string moveName(Move move) {
    switch (move) {
        case Move::First:
            return "MoveFirst";
        case Move::Last:
            return "MoveLast";
        case Move::Next:
            return "MoveNext";
        case Move::Previous:
            return "MovePrevious";
    }
    return {};
}

// Turns a Move into the matching record set call, so the tables below can name moves as data.
void apply(Recordset& recordset, Move move) {
    switch (move) {
        case Move::First:
            recordset.MoveFirst();
            break;
        case Move::Last:
            recordset.MoveLast();
            break;
        case Move::Next:
            recordset.MoveNext();
            break;
        case Move::Previous:
            recordset.MovePrevious();
            break;
    }
}

// Takes a record set that has just opened on its first row to `at`.
void reach(Recordset& recordset, int at) {
    // One MovePrevious from the first row reaches BOF. kAfter goes to the last row and then one
    // past it.
    if (at == kBefore) {
        recordset.MovePrevious();
    } else if (at == kAfter) {
        recordset.MoveLast();
        recordset.MoveNext();
    } else {
        // reach(recordset, 3) calls MoveNext three times. kEmpty falls through to here and makes
        // no call, since an empty book is already Empty.
        for (int k = 0; k < at; ++k) recordset.MoveNext();
    }
}

// Checks position, flags and the shown card against the rows of the table.
void expectAt(const Recordset& recordset, const std::vector<AddressRecord>& rows, int at) {
    // Adds the expected position to every failure message reported below.
    SCOPED_TRACE("expected at " + atName(at));
    switch (at) {
        // An empty table sets both flags, while before-first and after-last each set exactly one.
        // All three show an empty record.
        case kEmpty:
            EXPECT_EQ(recordset.position(), Position::Empty);
            EXPECT_TRUE(recordset.BOF());
            EXPECT_TRUE(recordset.EOF_());
            EXPECT_EQ(recordset.Fields(), AddressRecord{});
            return;
        case kBefore:
            EXPECT_EQ(recordset.position(), Position::BeforeFirst);
            EXPECT_TRUE(recordset.BOF());
            EXPECT_FALSE(recordset.EOF_());
            EXPECT_EQ(recordset.Fields(), AddressRecord{});
            return;
        case kAfter:
            EXPECT_EQ(recordset.position(), Position::AfterLast);
            EXPECT_FALSE(recordset.BOF());
            EXPECT_TRUE(recordset.EOF_());
            EXPECT_EQ(recordset.Fields(), AddressRecord{});
            return;
        default:
            EXPECT_EQ(recordset.position(), Position::OnRow);
            EXPECT_FALSE(recordset.BOF());
            EXPECT_FALSE(recordset.EOF_());
            // ASSERT returns from this helper only, so a bad index stops it from reading past rows
            // without ending the test.
            ASSERT_LT(static_cast<std::size_t>(at), rows.size());
            EXPECT_EQ(recordset.Fields(), rows[at]);
    }
}

// Holds the folder for fixtures that also derive from a gtest base. It is not a testing::Test
// itself, so each fixture adds that base.
class BookTest {
protected:
    std::filesystem::path book() const { return folder_.path() / "Address.mdb"; }

    TempFolder folder_;
};

// ---- Every move from every position ---------------------------------------

struct StateRow {
    int rows;
    int from;
    // Each field holds where that move lands when it starts from `from`.
    int first, last, next, previous;  // where each move lands
};

// MoveFirst and MoveLast ignore the start. With one row, standing on row 0, MoveNext gives EOF and
// MovePrevious gives BOF. Moving past either end stays there, and every move on an empty table
// stays Empty.
constexpr StateRow kStateTable[] = {
    // rows  from     MoveFirst MoveLast MoveNext MovePrevious
    {0, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty},
    {1, kBefore, 0, 0, 0, kBefore},
    {1, 0, 0, 0, kAfter, kBefore},
    {1, kAfter, 0, 0, kAfter, 0},
    {5, kBefore, 0, 4, 0, kBefore},
    {5, 0, 0, 4, 1, kBefore},
    {5, 1, 0, 4, 2, 0},
    {5, 2, 0, 4, 3, 1},
    {5, 3, 0, 4, 4, 2},
    {5, 4, 0, 4, kAfter, 3},
    {5, kAfter, 0, 4, kAfter, 4},
};

struct MoveCase {
    int rows;
    int from;
    Move move;
    int to;
};

// Each table row becomes four cases, one per move, so the 11 rows give 44 parameter sets.
std::vector<MoveCase> moveCases() {
    std::vector<MoveCase> result;
    for (const auto& row : kStateTable) {
        result.push_back({row.rows, row.from, Move::First, row.first});
        result.push_back({row.rows, row.from, Move::Last, row.last});
        result.push_back({row.rows, row.from, Move::Next, row.next});
        result.push_back({row.rows, row.from, Move::Previous, row.previous});
    }
    return result;
}

class CursorMoves : public BookTest, public testing::TestWithParam<MoveCase> {};

TEST_P(CursorMoves, LandWhereTheStateTableSays) {
    const auto& move = GetParam();
    const auto rows = cards(move.rows);
    makeBook(book(), rows);
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    reach(recordset, move.from);
    {
        SCOPED_TRACE("before the move");
        // The start is checked first, so a fault in reach is not blamed on the move.
        expectAt(recordset, rows, move.from);
    }
    // The listener is attached only after reach, so its events cover just the move under test.
    Recorder recorder(recordset);
    recordset.setListener(&recorder);

    apply(recordset, move.move);

    expectAt(recordset, rows, move.to);
    // A move that changes the position must call Validate and then Reposition, and by then the
    // target card is already shown. Moves that stay put are not checked for events.
    if (move.to != move.from) {
        // Rows are at 0 or above. BOF, EOF and Empty show an empty name, so from row 4 MoveNext
        // expects "Reposition:" with no name.
        const auto shown = move.to >= 0 ? rows[move.to][Field::Name] : "";
        EXPECT_EQ(recorder.events, (Events{"Validate", "Reposition:" + shown}));
    }
    // The recorder is destroyed before data, so it is detached here, leaving the record set no
    // pointer to a destroyed listener.
    recordset.setListener(nullptr);
    // Moves alone never change the file.
    EXPECT_EQ(SqlFile(book()).rows(), rows);
}

INSTANTIATE_TEST_SUITE_P(StateTable, CursorMoves, testing::ValuesIn(moveCases()),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                             const auto& move = info.param;
                             // Names look like Rows5_Row2_MoveNext.
                             return "Rows" + std::to_string(move.rows) + "_" + atName(move.from) +
                                    "_" + moveName(move.move);
                         });

// ---- Delete, then Refresh -------------------------------------------------

struct DeleteCase {
    int rows;
    int at;
};

class CursorDelete : public BookTest, public testing::TestWithParam<DeleteCase> {};

TEST_P(CursorDelete, RemovesTheCurrentRowAtOnceAndRefreshStandsOnTheFirst) {
    const auto [count, at] = GetParam();
    makeBook(book(), cards(count));
    auto remaining = cards(count);
    // At BOF, EOF or Empty no row is removed from the expected table, so Delete there must change
    // nothing in the file.
    if (at >= 0) remaining.erase(remaining.begin() + at);
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    reach(recordset, at);

    recordset.Delete();

    // Delete writes to the file at once, before any move or Refresh.
    EXPECT_EQ(SqlFile(book()).rows(), remaining);
    if (at >= 0) {
        EXPECT_EQ(recordset.Fields(), AddressRecord{});
    }
    data.Refresh();
    // Refresh stands on the first remaining row, or on Empty once none remain. For example, {5, 2}
    // leaves cards 0, 1, 3 and 4 and ends on card 0, while {1, 0} ends Empty.
    expectAt(recordset, remaining, remaining.empty() ? kEmpty : 0);
}

// Delete where no row is current must not remove any row.
INSTANTIATE_TEST_SUITE_P(Positions, CursorDelete,
                         testing::Values(DeleteCase{1, 0}, DeleteCase{5, 0}, DeleteCase{5, 2},
                                         DeleteCase{5, 4}, DeleteCase{0, kEmpty},
                                         DeleteCase{5, kBefore}, DeleteCase{5, kAfter}),
                         [](const testing::TestParamInfo<DeleteCase>& info) {
                             return "Rows" + std::to_string(info.param.rows) + "_" +
                                    atName(info.param.at);
                         });

class CursorDeleteEdited : public BookTest, public testing::Test {};

TEST_F(CursorDeleteEdited, DropsTheDeletedCardsEdits) {
    makeBook(book(), cards(5));
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    reach(recordset, 2);
    // The typed name belongs to the card about to be deleted. The Refresh and Close that follow
    // must not save it anywhere.
    recordset.SetField(Field::Name, "Edited");

    recordset.Delete();
    data.Refresh();
    data.Close();

    auto remaining = cards(5);
    remaining.erase(remaining.begin() + 2);
    EXPECT_EQ(SqlFile(book()).rows(), remaining);
}

// ---- AddNew ----------------------------------------------------------------

const AddressRecord kNewCard = named("New card");

struct AddNewCase {
    int rows;
    int from;
    bool typed;  // a name is typed into the new card
    Move move;
    int to;  // in the rows after the move, the new card last when it was saved
};

class CursorAddNew : public BookTest, public testing::TestWithParam<AddNewCase> {};

TEST_P(CursorAddNew, InsertsATypedCardAndDropsAnUntouchedOne) {
    const auto& add = GetParam();
    makeBook(book(), cards(add.rows));
    auto rows = cards(add.rows);
    // The expected table gains the new card at the end only when a name is typed into it.
    if (add.typed) rows.push_back(kNewCard);
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    reach(recordset, add.from);

    recordset.AddNew();
    // A pending new card counts as neither BOF nor EOF and starts as an empty record.
    EXPECT_EQ(recordset.position(), Position::NewRow);
    EXPECT_FALSE(recordset.BOF());
    EXPECT_FALSE(recordset.EOF_());
    EXPECT_EQ(recordset.Fields(), AddressRecord{});
    if (add.typed) recordset.SetField(Field::Name, kNewCard[Field::Name]);
    apply(recordset, add.move);

    EXPECT_EQ(SqlFile(book()).rows(), rows);
    // The position is read against the expected table. With {5, 2, true, Previous, 4} the saved
    // card is row 5, so MovePrevious reaches row 4. With {5, 2, false, Previous, 1} the dropped
    // card leaves the cursor back on row 2, so it reaches row 1. With {0, kEmpty, true, Last, 0}
    // the saved card is the book's only row.
    expectAt(recordset, rows, add.to);
}

// A move that saves the new card starts from it; one that drops an untouched
// card starts from where the cursor stood before AddNew.
INSTANTIATE_TEST_SUITE_P(Paths, CursorAddNew,
                         testing::Values(AddNewCase{5, 2, true, Move::Next, kAfter},
                                         AddNewCase{5, 2, true, Move::Previous, 4},
                                         AddNewCase{5, 2, true, Move::First, 0},
                                         AddNewCase{5, 2, true, Move::Last, 5},
                                         AddNewCase{0, kEmpty, true, Move::Next, kAfter},
                                         AddNewCase{0, kEmpty, true, Move::Previous, kBefore},
                                         AddNewCase{0, kEmpty, true, Move::First, 0},
                                         AddNewCase{0, kEmpty, true, Move::Last, 0},
                                         AddNewCase{5, 2, false, Move::Next, 3},
                                         AddNewCase{5, 2, false, Move::Previous, 1},
                                         AddNewCase{5, 2, false, Move::First, 0},
                                         AddNewCase{5, 2, false, Move::Last, 4},
                                         AddNewCase{5, kBefore, false, Move::Next, 0},
                                         AddNewCase{5, kBefore, false, Move::Previous, kBefore},
                                         AddNewCase{5, kAfter, false, Move::Previous, 4},
                                         AddNewCase{5, kAfter, false, Move::Next, kAfter},
                                         AddNewCase{0, kEmpty, false, Move::Next, kEmpty},
                                         AddNewCase{0, kEmpty, false, Move::Last, kEmpty}),
                         [](const testing::TestParamInfo<AddNewCase>& info) {
                             const auto& add = info.param;
                             return "Rows" + std::to_string(add.rows) + "_" + atName(add.from) +
                                    (add.typed ? "_Typed_" : "_Untouched_") + moveName(add.move);
                         });

// Deleting a typed new card that was never saved must leave the file as it was, both in an empty
// book and in one of five cards.
class CursorDeletePending : public BookTest, public testing::TestWithParam<int> {};

TEST_P(CursorDeletePending, DropsTheNewCardAndLeavesTheOthersAlone) {
    const int count = GetParam();
    makeBook(book(), cards(count));
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    // An empty book maps to kEmpty, which reach leaves alone. Otherwise the cursor goes to row 2
    // before AddNew.
    reach(recordset, count == 0 ? kEmpty : 2);
    recordset.AddNew();
    recordset.SetField(Field::Name, kNewCard[Field::Name]);

    recordset.Delete();
    // Refresh and Close after the Delete show that no later step saves the dropped card.
    data.Refresh();
    data.Close();

    EXPECT_EQ(SqlFile(book()).rows(), cards(count));
}

INSTANTIATE_TEST_SUITE_P(Books, CursorDeletePending, testing::Values(0, 5),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Rows" + std::to_string(info.param);
                         });

// Dropping a typed new card returns the cursor to where AddNew found it, so the
// next move lands as it would have from there and skips no card.
struct DropPendingCase {
    int rows;
    int from;
    Move move;
    int to;
};

class CursorDropPending : public BookTest, public testing::TestWithParam<DropPendingCase> {};

TEST_P(CursorDropPending, NextMoveStartsFromWhereAddNewWasCalled) {
    const auto& drop = GetParam();
    const auto rows = cards(drop.rows);
    makeBook(book(), rows);
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    reach(recordset, drop.from);
    recordset.AddNew();
    recordset.SetField(Field::Name, kNewCard[Field::Name]);
    // Delete on the pending card drops it without writing, and the cursor returns to where AddNew
    // was called.
    recordset.Delete();

    apply(recordset, drop.move);

    // For example, from row 2 MoveNext lands on row 3, not on the row after a phantom new card.
    expectAt(recordset, rows, drop.to);
    EXPECT_EQ(SqlFile(book()).rows(), rows);
}

INSTANTIATE_TEST_SUITE_P(Paths, CursorDropPending,
                         testing::Values(DropPendingCase{5, kBefore, Move::Next, 0},
                                         DropPendingCase{5, kBefore, Move::Previous, kBefore},
                                         DropPendingCase{5, kAfter, Move::Previous, 4},
                                         DropPendingCase{5, kAfter, Move::Next, kAfter},
                                         DropPendingCase{5, 2, Move::Next, 3},
                                         DropPendingCase{5, 2, Move::Previous, 1},
                                         DropPendingCase{0, kEmpty, Move::Next, kEmpty},
                                         DropPendingCase{0, kEmpty, Move::Previous, kEmpty}),
                         [](const testing::TestParamInfo<DropPendingCase>& info) {
                             const auto& drop = info.param;
                             return "Rows" + std::to_string(drop.rows) + "_" + atName(drop.from) +
                                    "_" + moveName(drop.move);
                         });

}  // namespace
