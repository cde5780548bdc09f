// When and what the store writes: the card's edits at every save point, only
// the changed columns, text exactly as typed, and two stores on one file.
#include <gtest/gtest.h>

#include <tuple>

#include "store/DataSource.h"
#include "tests/store/SavePoints.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace storetest;
using namespace testsupport;
using store::AddressRecord;
using store::DataSource;
using store::Field;

// Each test's book is "Address.mdb" inside the folder held by folder_.
class Saving : public testing::Test {
protected:
    std::filesystem::path book() const { return folder_.path() / "Address.mdb"; }

    TempFolder folder_;
};

// Combine below crosses both card kinds with every save point, so each save point is tried on a
// stored and on a new card.
class SavingAt : public Saving,
                 public testing::WithParamInterface<std::tuple<EditedCard, SavePoint>> {};

TEST_P(SavingAt, WritesTheCardsEdits) {
    const auto& [card, point] = GetParam();
    makeBook(book(), cards(5));
    DataSource data;
    data.open(book());
    editCard(data.Recordset(), card);
    // Editing alone must write nothing: the file still holds the five original cards, so any
    // change seen afterwards comes from leaving the save point.
    ASSERT_EQ(SqlFile(book()).rows(), cards(5));

    point.leave(data);

    // rowsAfterSave gives the table expected once this kind of edited card has been written.
    EXPECT_EQ(SqlFile(book()).rows(), rowsAfterSave(card));
}

INSTANTIATE_TEST_SUITE_P(SavePoints, SavingAt,
                         testing::Combine(testing::Values(EditedCard::Stored, EditedCard::New),
                                          testing::ValuesIn(savePoints())),
                         [](const testing::TestParamInfo<std::tuple<EditedCard, SavePoint>>& info) {
                             // Joins the card kind's name and the save point's name with an
                             // underscore, giving each pair its own readable test name.
                             return name(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

class DiscardingClose : public Saving, public testing::WithParamInterface<EditedCard> {};

TEST_P(DiscardingClose, LeavesTheTableAsItWas) {
    makeBook(book(), cards(5));
    DataSource data;
    data.open(book());
    editCard(data.Recordset(), GetParam());

    // Discard must drop pending edits of a stored card and of a new one alike, so the file keeps
    // exactly what makeBook wrote.
    data.Close(DataSource::Unsaved::Discard);

    EXPECT_FALSE(data.isOpen());
    EXPECT_EQ(SqlFile(book()).rows(), cards(5));
}

INSTANTIATE_TEST_SUITE_P(Cards, DiscardingClose,
                         testing::Values(EditedCard::Stored, EditedCard::New),
                         [](const testing::TestParamInfo<EditedCard>& info) {
                             return name(info.param);
                         });

TEST_F(Saving, MultiLineTextSurvivesCloseAndReopen) {
    // CR LF breaks, an empty line and a trailing break catch any conversion or trimming of line
    // endings between the store and the file.
    const std::string address = "1 Main Street\r\nFlat 2\r\nSpringfield";
    const std::string other = "line one\r\n\r\nline three\r\n";
    makeBook(book(), cards(1));
    {
        DataSource data;
        data.open(book());
        auto& recordset = data.Recordset();
        recordset.SetField(Field::Address, address);
        // AddNew moves off card 0 with its Address edit; the new card's Other is then pending
        // until Close, which with no argument must save it, giving two rows.
        recordset.AddNew();
        recordset.SetField(Field::Other, other);
        data.Close();
    }

    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    EXPECT_EQ(recordset.Fields()[Field::Address], address);
    recordset.MoveNext();
    EXPECT_EQ(recordset.Fields()[Field::Other], other);
    // Reads the file over a separate connection too, so the check does not rest on the store
    // reading back its own data.
    const auto rows = SqlFile(book()).rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][Field::Address], address);
    EXPECT_EQ(rows[1][Field::Other], other);
}

// Each value would break SQL built by pasting text: both quote kinds, a statement end and comment
// marker, SQLite parameter forms (?NNN, :name, @x, $y), non-ASCII text and printf escapes. All
// must be stored byte for byte.
TEST_F(Saving, StoresQuotesAndSqlTextAsTyped) {
    AddressRecord typed;
    typed[Field::Name] = "O'Brien \"Bob\"";
    typed[Field::Address] = "Robert'); DROP TABLE \"Address\"; --";
    typed[Field::Work] = "?1 ?9 :name @x $y";
    typed[Field::Other] = "Zoë 東京\r\n%s%n\\";
    makeBook(book(), cards(1));
    {
        DataSource data;
        data.open(book());
        auto& recordset = data.Recordset();
        for (const auto field : {Field::Name, Field::Address, Field::Work, Field::Other}) {
            recordset.SetField(field, typed[field]);
        }
        // The same four values go into card 0 and then into a new card, so both the update and the
        // insert are exercised.
        recordset.AddNew();
        for (const auto field : {Field::Name, Field::Address, Field::Work, Field::Other}) {
            recordset.SetField(field, typed[field]);
        }
        data.Close();
    }

    // Card 0 keeps Home, Fax, Email and Website from card(0); only the four typed fields differ.
    auto edited = card(0);
    for (const auto field : {Field::Name, Field::Address, Field::Work, Field::Other}) {
        edited[field] = typed[field];
    }
    EXPECT_EQ(SqlFile(book()).rows(), (std::vector{edited, typed}));
    DataSource data;
    data.open(book());
    EXPECT_EQ(data.Recordset().Fields(), edited);
}

TEST_F(Saving, WritesOnlyTheChangedColumns) {
    makeBook(book(), cards(2));
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    recordset.SetField(Field::Name, "Mine");
    // Another connection changes Email on the row that holds the store's unsaved Name edit. Both
    // changes survive only if the save writes the edited column alone.
    SqlFile(book()).exec(R"(UPDATE "Address" SET "Email" = 'theirs' WHERE "Name" = 'Card 0')");

    recordset.MoveNext();

    auto expected = card(0);
    expected[Field::Name] = "Mine";
    expected[Field::Email] = "theirs";
    EXPECT_EQ(SqlFile(book()).rows(), (std::vector{expected, card(1)}));
}

TEST_F(Saving, LeavesAnUnchangedCardAlone) {
    makeBook(book(), cards(2));
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    SqlFile(book()).exec(R"(UPDATE "Address" SET "Name" = 'Theirs' WHERE "Name" = 'Card 0')");

    // The store never edited card 0, so moving away and back must not write its old copy over the
    // other connection's rename, and shows the current "Theirs".
    recordset.MoveNext();
    recordset.MovePrevious();
    EXPECT_EQ(recordset.Fields()[Field::Name], "Theirs");
    data.Close();

    EXPECT_EQ(SqlFile(book()).rows()[0][Field::Name], "Theirs");
}

TEST_F(Saving, TwoStoresOnOneFileKeepEachOthersEdits) {
    makeBook(book(), cards(2));
    DataSource first;
    DataSource second;
    first.open(book());
    second.open(book());

    // Each store edits a different column of card 0, and each MoveNext saves its own edit.
    first.Recordset().SetField(Field::Name, "From first");
    second.Recordset().SetField(Field::Email, "from.second@example.com");
    first.Recordset().MoveNext();
    second.Recordset().MoveNext();
    second.Recordset().AddNew();
    second.Recordset().SetField(Field::Name, "Added by second");
    // Close of the second store saves its added card.
    second.Close();
    // Without Refresh the first store would not list the row added over the other connection;
    // MoveLast then lands on it.
    first.Refresh();
    first.Recordset().MoveLast();
    EXPECT_EQ(first.Recordset().Fields()[Field::Name], "Added by second");
    first.Close();

    // Card 0 must carry both edits, so neither save may have written the other store's column.
    auto both = card(0);
    both[Field::Name] = "From first";
    both[Field::Email] = "from.second@example.com";
    EXPECT_EQ(SqlFile(book()).rows(), (std::vector{both, card(1), named("Added by second")}));
}

}  // namespace
