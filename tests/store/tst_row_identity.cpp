// A save or a delete touches the card that was shown and no other: not the
// rows a column named like the rowid points at, not a card that another
// program put under the shown card's rowid, and a write the table's own rules
// silently drop is reported, never taken for a saved card.
#include <gtest/gtest.h>

#include "store/DataSource.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
using store::AddressRecord;
using store::DataSource;
using store::Field;
using store::StoreError;

const std::string kEightColumns =
    R"("Name" TEXT, "Address" TEXT, "Work" TEXT, "Home" TEXT, "Fax" TEXT, "Email" TEXT,
       "Website" TEXT, "Other" TEXT)";

class RowIdentity : public testing::Test {
protected:
    std::filesystem::path book() const { return folder_.path() / "Address.mdb"; }

    // A book whose table "Address" is made by `create`, holding `rows`.
    void makeTable(const std::string& create, const std::vector<AddressRecord>& rows) {
        makeDatabase(book(), create);
        SqlFile file(book());
        for (const auto& row : rows) file.insert(row);
    }

    TempFolder folder_;
};

// ---- Columns named like the rowid --------------------------------------------

struct Shadow {
    std::string name;
    std::string columns;  // the extra columns, each holding 1 in every row
};

const Shadow kShadows[] = {
    {"Rowid", R"("rowid" INTEGER)"},
    {"UpperCaseRowid", R"("ROWID" INTEGER)"},
    {"RowidAndUnderscored", R"("rowid" INTEGER, "_rowid_" INTEGER)"},
};

class ShadowedRowid : public RowIdentity, public testing::WithParamInterface<Shadow> {};

TEST_P(ShadowedRowid, EditAndDeleteTouchOnlyTheShownCard) {
    const auto& shadow = GetParam();
    makeTable("CREATE TABLE \"Address\" (" + shadow.columns + ", " + kEightColumns + ")", cards(3));
    SqlFile(book()).exec(R"(UPDATE "Address" SET ")" + shadow.columns.substr(1, 5) + R"(" = 1)");
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    recordset.MoveNext();
    recordset.SetField(Field::Name, "Edited");
    recordset.MoveNext();
    recordset.Delete();
    data.Close();

    auto edited = card(1);
    edited[Field::Name] = "Edited";
    EXPECT_EQ(SqlFile(book()).rows(), (std::vector{card(0), edited}));
}

INSTANTIATE_TEST_SUITE_P(Columns, ShadowedRowid, testing::ValuesIn(kShadows),
                         [](const testing::TestParamInfo<Shadow>& info) {
                             return info.param.name;
                         });

TEST_F(RowIdentity, ATableThatHidesEveryRowidNameIsRefusedAtOpen) {
    makeTable(R"(CREATE TABLE "Address" ("rowid" INTEGER, "_ROWID_" INTEGER, "oid" INTEGER, )" +
                  kEightColumns + ")",
              cards(2));
    DataSource data;
    try {
        data.open(book());
        ADD_FAILURE() << "the book opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::TableUnusable);
        EXPECT_NE(error.reason().find("\"oid\""), std::string::npos) << error.reason();
    }
    EXPECT_FALSE(data.isOpen());
}

// ---- Another card under the shown card's rowid ---------------------------------

struct Replacement {
    std::string name;
    std::string create;
    int shown;  // the card of cards(3) shown while another program acts
    std::string otherProgram;
    std::vector<AddressRecord> rowsAfter;  // the table as the other program left it
};

const Replacement kReplacements[] = {
    // Without an INTEGER PRIMARY KEY, VACUUM gives the rows new rowids: card
    // 2 takes card 1's.
    {"RenumberedByVacuum",
     "CREATE TABLE \"Address\" (" + kEightColumns + ")",
     1,
     R"(DELETE FROM "Address" WHERE "Name" = 'Card 0'; VACUUM)",
     {card(1), card(2)}},
    // Without AUTOINCREMENT, the highest rowid is given again after a delete.
    {"ReusedAfterDelete",
     "CREATE TABLE \"Address\" (\"ID\" INTEGER PRIMARY KEY, " + kEightColumns + ")",
     2,
     R"(DELETE FROM "Address" WHERE "Name" = 'Card 2';
        INSERT INTO "Address" ("Name") VALUES ('Card 9'))",
     {card(0), card(1), named("Card 9")}},
};

class ReplacedCard : public RowIdentity, public testing::WithParamInterface<Replacement> {
protected:
    // Opens the book, shows the card and lets the other program act.
    void showReplacedCard(DataSource& data) {
        const auto& replacement = GetParam();
        makeTable(replacement.create, cards(3));
        data.open(book());
        for (int k = 0; k < replacement.shown; ++k) data.Recordset().MoveNext();
        SqlFile(book()).exec(replacement.otherProgram);
    }
};

TEST_P(ReplacedCard, ASaveIsRefusedAsForADeletedCardAndKeepsTheText) {
    DataSource data;
    showReplacedCard(data);
    auto& recordset = data.Recordset();
    recordset.SetField(Field::Name, "Edited");
    const auto shown = recordset.Fields();

    try {
        recordset.MoveNext();
        ADD_FAILURE() << "the save went through";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::CardDeleted) << error.what();
    }
    EXPECT_EQ(SqlFile(book()).rows(), GetParam().rowsAfter);
    EXPECT_EQ(recordset.Fields(), shown);

    recordset.KeepAsNewCard();
    recordset.MoveLast();
    auto rows = GetParam().rowsAfter;
    rows.push_back(shown);
    EXPECT_EQ(SqlFile(book()).rows(), rows);
}

TEST_P(ReplacedCard, DeleteLeavesTheOtherProgramsCard) {
    DataSource data;
    showReplacedCard(data);

    data.Recordset().Delete();

    EXPECT_EQ(SqlFile(book()).rows(), GetParam().rowsAfter);
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, ReplacedCard, testing::ValuesIn(kReplacements),
                         [](const testing::TestParamInfo<Replacement>& info) {
                             return info.param.name;
                         });

// Values that are not text still identify the shown card when it is saved.
TEST_F(RowIdentity, CardsWithNullsAndNumbersSaveInATableWithoutStableRowids) {
    makeTable("CREATE TABLE \"Address\" (" + kEightColumns + ", \"Extra\")", {});
    SqlFile(book()).exec(R"(INSERT INTO "Address" VALUES
                            (NULL, 42, 3.5, -7, NULL, '', NULL, 'x', x'00ff'))");
    DataSource data;
    data.open(book());
    data.Recordset().SetField(Field::Name, "Named");
    data.Close();

    EXPECT_EQ(SqlFile(book()).value(R"(SELECT "Name" || '/' || "Work" FROM "Address")"),
              "Named/3.5");
}

// ---- Writes the table's rules drop without an error ----------------------------

struct Rule {
    std::string name;
    std::string create;  // makes the table "Address" with a rule that drops a card named "Refused"
};

const Rule kRules[] = {
    // "Refused" is taken by a card already; a second one is dropped.
    {"UniqueIgnore", R"(CREATE TABLE "Address" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT,
                        "Name" TEXT UNIQUE ON CONFLICT IGNORE, "Address" TEXT, "Work" TEXT,
                        "Home" TEXT, "Fax" TEXT, "Email" TEXT, "Website" TEXT, "Other" TEXT))"},
    {"TriggerIgnore", "CREATE TABLE \"Address\" (" + kEightColumns + R"();
                       CREATE TRIGGER "NoInsert" BEFORE INSERT ON "Address"
                       WHEN NEW."Name" = 'Refused' BEGIN SELECT RAISE(IGNORE); END;
                       CREATE TRIGGER "NoUpdate" BEFORE UPDATE ON "Address"
                       WHEN NEW."Name" = 'Refused' BEGIN SELECT RAISE(IGNORE); END)"},
};

class IgnoredWrite : public RowIdentity, public testing::WithParamInterface<Rule> {
protected:
    void SetUp() override {
        makeTable(GetParam().create, cards(3));
        // Taken by the unique rule, dropped by the trigger.
        SqlFile(book()).insert(named("Refused"));
        rowsBefore_ = SqlFile(book()).rows();
    }

    void expectRefused(store::Recordset& recordset) {
        try {
            recordset.MoveNext();
            ADD_FAILURE() << "the save was taken as done";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.operation(), StoreError::Operation::Save);
            EXPECT_EQ(error.kind(), StoreError::Kind::Refused) << error.what();
        }
        EXPECT_EQ(recordset.Fields()[Field::Name], "Refused");
        EXPECT_EQ(SqlFile(book()).rows(), rowsBefore_);
    }

    std::vector<AddressRecord> rowsBefore_;
};

TEST_P(IgnoredWrite, ANewCardIsReportedAndStaysPending) {
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    recordset.AddNew();
    recordset.SetField(Field::Name, "Refused");

    expectRefused(recordset);

    EXPECT_EQ(recordset.position(), store::Recordset::Position::NewRow);
    recordset.SetField(Field::Name, "Accepted");
    recordset.MovePrevious();
    EXPECT_EQ(recordset.Fields(), rowsBefore_.back());
    auto rows = rowsBefore_;
    rows.push_back(named("Accepted"));
    EXPECT_EQ(SqlFile(book()).rows(), rows);
}

TEST_P(IgnoredWrite, AnEditIsReportedAndKept) {
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    recordset.SetField(Field::Name, "Refused");

    expectRefused(recordset);

    EXPECT_EQ(recordset.position(), store::Recordset::Position::OnRow);
    recordset.SetField(Field::Name, "Accepted");
    recordset.MoveNext();
    EXPECT_EQ(SqlFile(book()).rows()[0][Field::Name], "Accepted");
}

INSTANTIATE_TEST_SUITE_P(Rules, IgnoredWrite, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<Rule>& info) { return info.param.name; });

}  // namespace
