// The tables the store accepts besides its own: no ID column, other
// programs' columns, any column order, and values that are not text.
#include <gtest/gtest.h>

#include "store/DataSource.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
using store::AddressRecord;
using store::DataSource;
using store::Field;

class SchemaTest : public testing::Test {
protected:
    std::filesystem::path book() const { return folder_.path() / "Address.mdb"; }

    TempFolder folder_;
};

// The parameter is the declared layout of "Address" from Books.h, including one with no ID column.
class AcceptedSchema : public SchemaTest, public testing::WithParamInterface<Schema> {};

TEST_P(AcceptedSchema, ReadsEditsAddsAndDeletes) {
    makeBook(book(), cards(3), GetParam());
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    EXPECT_EQ(recordset.Fields(), card(0));
    recordset.MoveLast();
    EXPECT_EQ(recordset.Fields(), card(2));

    recordset.SetField(Field::Name, "Edited");
    recordset.AddNew();
    recordset.SetField(Field::Name, "New card");
    // MoveFirst saves the new card and goes to card 0, which Delete removes. After Refresh the
    // store shows card 1, the first row left.
    recordset.MoveFirst();
    recordset.Delete();
    data.Refresh();
    EXPECT_EQ(recordset.Fields(), card(1));
    data.Close();

    auto edited = card(2);
    edited[Field::Name] = "Edited";
    // In rowid order, card 0 is gone, card 2 carries the edit and the new card is last, for every
    // schema.
    EXPECT_EQ(SqlFile(book()).rows(), (std::vector{card(1), edited, named("New card")}));
}

INSTANTIATE_TEST_SUITE_P(Schemas, AcceptedSchema,
                         testing::Values(Schema::Current, Schema::Legacy, Schema::ExtraColumns),
                         [](const testing::TestParamInfo<Schema>& info) {
                             // Every branch returns a string literal, so the lambda's return type
                             // deduces as one type. The final return covers a value outside the
                             // three cases.
                             switch (info.param) {
                                 case Schema::Current:
                                     return "Current";
                                 case Schema::Legacy:
                                     return "Legacy";
                                 case Schema::ExtraColumns:
                                     return "ExtraColumns";
                             }
                             return "";
                         });

TEST_F(SchemaTest, OtherProgramsColumnsAreLeftAlone) {
    makeBook(book(), cards(2), Schema::ExtraColumns);
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    const auto replacement = card(9);
    // Writes all of the store's fields by index cast to Field; "Kept" and "Stars" are not among
    // them and must stay untouched.
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        recordset.SetField(static_cast<Field>(i), replacement.values[i]);
    }
    recordset.AddNew();
    recordset.SetField(Field::Name, "New card");
    data.Close();

    SqlFile file(book());
    EXPECT_EQ(file.rows(), (std::vector{replacement, card(1), named("New card")}));
    const auto extras = [&](const std::string& name) {
        // The name is placed between single quotes as is, so it must not contain one.
        return file.value(R"(SELECT "Kept" || '/' || "Stars" FROM "Address" WHERE "Name" = ')" +
                          name + "'");
    };
    // Card 9 overwrote card 0's row and keeps that row's "kept 0" and 7. The new card gets the
    // defaults 'default' and 3, showing the insert names only the store's columns.
    EXPECT_EQ(extras("Card 9"), "kept 0/7");
    EXPECT_EQ(extras("Card 1"), "kept 1/7");
    EXPECT_EQ(extras("New card"), "default/3");
}

TEST_F(SchemaTest, NullReadsAsEmptyAndANumberAsItsText) {
    makeBook(book(), {});
    // Inserts SQL NULLs, an integer, a real and a negative integer. The store must read 42 as "42"
    // and 3.5 as "3.5".
    SqlFile(book()).exec(R"(INSERT INTO "Address" ("Name", "Address", "Work", "Home", "Fax",
                            "Email", "Website", "Other") VALUES
                            (NULL, 42, 3.5, -7, NULL, '', NULL, 'x'))");
    DataSource data;
    data.open(book());

    // Fields left at their default here stand for the NULL columns and the empty Email, so NULL
    // must read the same as empty text.
    AddressRecord expected;
    expected[Field::Address] = "42";
    expected[Field::Work] = "3.5";
    expected[Field::Home] = "-7";
    expected[Field::Other] = "x";
    EXPECT_EQ(data.Recordset().Fields(), expected);
}

// SQLite's names ignore letter case, so does the store.
TEST_F(SchemaTest, TableAndColumnNamesInAnyLetterCase) {
    // The table name is lower case and the column names mix cases; the store must match them and
    // also keep the book writable.
    makeDatabase(book(), R"(CREATE TABLE "address" ("name" TEXT, "ADDRESS" TEXT, "work" TEXT,
                            "home" TEXT, "fax" TEXT, "email" TEXT, "website" TEXT, "other" TEXT))");
    SqlFile(book()).insert(card(0));
    DataSource data;
    data.open(book());
    auto& recordset = data.Recordset();
    EXPECT_EQ(recordset.Fields(), card(0));
    EXPECT_FALSE(data.readOnly());

    recordset.SetField(Field::Name, "Edited");
    recordset.AddNew();
    recordset.SetField(Field::Name, "New card");
    data.Close();

    auto edited = card(0);
    edited[Field::Name] = "Edited";
    EXPECT_EQ(SqlFile(book()).rows(), (std::vector{edited, named("New card")}));
}

// A column whose declared type makes SQLite turn number-like text into a
// number would change what the user typed: such a book opens read-only.
struct HomeColumn {
    std::string name;
    std::string declared;  // the declared type of "Home"
    // Whether the CREATE TABLE ends with STRICT.
    bool strict;
    // Whether the store must open this book read-only.
    bool readOnly;
};

// By SQLite's affinity rules, the first seven types give INTEGER, REAL or NUMERIC affinity, which
// turns "007" into 7. TEXT, VARCHAR and CLOB give TEXT affinity, and BLOB or no type gives BLOB
// affinity, which keeps the text. A STRICT INTEGER column still converts, while STRICT ANY keeps
// the value as given.
const HomeColumn kHomeColumns[] = {
    {"Integer", "INTEGER", false, true}, {"Int", "INT", false, true},
    {"Real", "REAL", false, true},       {"Double", "DOUBLE PRECISION", false, true},
    {"Numeric", "NUMERIC", false, true}, {"Boolean", "BOOLEAN", false, true},
    {"Date", "DATE", false, true},       {"StrictInteger", "INTEGER", true, true},
    {"Text", "TEXT", false, false},      {"Varchar", "VARCHAR(20)", false, false},
    {"Clob", "CLOB", false, false},      {"Blob", "BLOB", false, false},
    {"Untyped", "", false, false},       {"StrictAny", "ANY", true, false},
};

class HomeAffinity : public SchemaTest, public testing::WithParamInterface<HomeColumn> {};

TEST_P(HomeAffinity, StoresTypedTextAsTypedOrOpensReadOnlySayingWhy) {
    const auto& home = GetParam();
    // Splices the declared type after "Home"; an empty type leaves the column untyped, and STRICT
    // goes after the closing parenthesis.
    makeDatabase(book(), R"(CREATE TABLE "Address" ("Name" TEXT, "Address" TEXT, "Work" TEXT,
                            "Home" )" +
                             home.declared +
                             R"(, "Fax" TEXT, "Email" TEXT, "Website" TEXT, "Other" TEXT))" +
                             (home.strict ? " STRICT" : ""));
    SqlFile(book()).exec(R"(INSERT INTO "Address" ("Name") VALUES ('Card'))");
    DataSource data;
    data.open(book());
    EXPECT_EQ(data.readOnly(), home.readOnly);

    try {
        // On a writable book the edit must read back through typeof as "text:007", proving SQLite
        // did not convert it. On a read-only book the edit or the Close throws.
        data.Recordset().SetField(Field::Home, "007");
        data.Close();
        // Reaching this line fails the test when the book should have refused the typing.
        EXPECT_FALSE(home.readOnly) << "typing was taken";
        EXPECT_EQ(SqlFile(book()).value(R"(SELECT typeof("Home") || ':' || "Home" FROM "Address")"),
                  "text:007");
    } catch (const store::StoreError& error) {
        EXPECT_TRUE(home.readOnly) << error.what();
        EXPECT_EQ(error.kind(), store::StoreError::Kind::ReadOnly);
        // The reason must name the "Home" column and match what readOnlyReason reports.
        EXPECT_NE(error.reason().find("\"Home\""), std::string::npos) << error.reason();
        EXPECT_EQ(data.readOnlyReason(), error.reason());
    }
}

INSTANTIATE_TEST_SUITE_P(DeclaredTypes, HomeAffinity, testing::ValuesIn(kHomeColumns),
                         [](const testing::TestParamInfo<HomeColumn>& info) {
                             return info.param.name;
                         });

}  // namespace
