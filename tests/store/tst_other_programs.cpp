// The window and another program editing the same card: edits of different
// fields are both kept without a question, and a field the other program
// changed is never overwritten without the user's word, whatever the table.
#include <gtest/gtest.h>

#include "store/DataSource.h"
#include "store/NewBook.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
using store::Field;
using store::Recordset;
using store::StoreError;

// Three ways the book's table is made: by NewBook, or by makeBook with the Current or the Legacy
// schema.
enum class Table { MadeByCreate, LastingRowids, NoIdColumn };

class OtherProgramTest : public testing::TestWithParam<Table> {
protected:
    // Each book holds cards(3), and the window is left showing card 1, the card the other program
    // changes.
    void SetUp() override {
        if (GetParam() == Table::MadeByCreate) {
            sqlite::Connection connection(book_.string(), sqlite::Connection::Mode::Create);
            store::NewBook book(connection);
            for (const auto& row : cards(3)) book.cards().insert(row);
            // finish() is called once, after all three cards are inserted.
            book.finish();
        } else {
            makeBook(book_, cards(3),
                     GetParam() == Table::LastingRowids ? Schema::Current : Schema::Legacy);
        }
        data_.open(book_);
        data_.Recordset().MoveNext();
    }

    // Another program saves `value` in `column` of card 1.
    void otherProgramSets(const std::string& column, const std::string& value) {
        // The column and value are pasted into the SQL text, the value between single quotes, so
        // callers pass text with no quote in it; the row is found by its name, Card 1.
        SqlFile(book_).exec("UPDATE Address SET " + column + " = '" + value +
                            "' WHERE Name = 'Card 1'");
    }

    // The second stored row, card 1; at() throws if there are fewer than two rows.
    store::AddressRecord stored() { return SqlFile(book_).rows().at(1); }

    TempFolder folder_;
    std::filesystem::path book_ = folder_.path() / "Address.mdb";
    store::DataSource data_;
};

// The typed Work and the other program's Home touch different fields, so MoveNext saves without a
// conflict and the row holds both.
TEST_P(OtherProgramTest, EditsOfDifferentFieldsAreBothKept) {
    data_.Recordset().SetField(Field::Work, "typed work");
    otherProgramSets("Home", "their home");
    data_.Recordset().MoveNext();
    auto expected = card(1);
    expected[Field::Work] = "typed work";
    expected[Field::Home] = "their home";
    EXPECT_EQ(stored(), expected);
}

// Both sides changed Work: MoveNext throws a Conflict that names the other value, the file keeps
// that value, and conflicts() marks Work. Keeping the typed value then saves it and appends the
// other program's value to Other, after a CR LF.
TEST_P(OtherProgramTest, TheSameFieldChangedElsewhereIsAskedAboutAndBothAreKept) {
    auto& recordset = data_.Recordset();
    recordset.SetField(Field::Work, "typed work");
    otherProgramSets("Work", "their work");
    try {
        recordset.MoveNext();
        FAIL() << "the other program's value was overwritten";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Conflict);
        EXPECT_NE(std::string(error.what()).find("their work"), std::string::npos) << error.what();
    }
    EXPECT_EQ(stored()[Field::Work], "their work");
    EXPECT_TRUE(recordset.conflicts().test(store::index(Field::Work)));

    recordset.ResolveConflict(Recordset::Keep::Typed);
    recordset.MoveNext();
    auto expected = card(1);
    expected[Field::Work] = "typed work";
    expected[Field::Other] += "\r\nWork saved by another program: their work";
    EXPECT_EQ(stored(), expected);
}

// Taking the other program's Work still saves the typed Fax, which no one else changed.
TEST_P(OtherProgramTest, TheUserMayTakeTheOtherProgramsValue) {
    auto& recordset = data_.Recordset();
    recordset.SetField(Field::Work, "typed work");
    recordset.SetField(Field::Fax, "typed fax");
    otherProgramSets("Work", "their work");
    EXPECT_THROW(recordset.MoveNext(), StoreError);
    recordset.ResolveConflict(Recordset::Keep::Other);
    recordset.MoveNext();
    auto expected = card(1);
    expected[Field::Work] = "their work";
    expected[Field::Fax] = "typed fax";
    EXPECT_EQ(stored(), expected);
}

// Both sides wrote the same value, so MoveNext must not throw.
TEST_P(OtherProgramTest, TheSameNewValueOnBothSidesIsNoConflict) {
    data_.Recordset().SetField(Field::Work, "same work");
    otherProgramSets("Work", "same work");
    data_.Recordset().MoveNext();
    EXPECT_EQ(stored()[Field::Work], "same work");
}

INSTANTIATE_TEST_SUITE_P(Tables, OtherProgramTest,
                         testing::Values(Table::MadeByCreate, Table::LastingRowids,
                                         Table::NoIdColumn),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Table::MadeByCreate:
                                     return "MadeByCreate";
                                 case Table::LastingRowids:
                                     return "LastingRowids";
                                 case Table::NoIdColumn:
                                     return "NoIdColumn";
                             }
                             // Reached only for a value outside the three listed.
                             return "";
                         });

}  // namespace
