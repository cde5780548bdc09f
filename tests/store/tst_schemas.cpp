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
    recordset.MoveFirst();
    recordset.Delete();
    data.Refresh();
    EXPECT_EQ(recordset.Fields(), card(1));
    data.Close();

    auto edited = card(2);
    edited[Field::Name] = "Edited";
    EXPECT_EQ(SqlFile(book()).rows(), (std::vector{card(1), edited, named("New card")}));
}

INSTANTIATE_TEST_SUITE_P(Schemas, AcceptedSchema,
                         testing::Values(Schema::Current, Schema::Legacy, Schema::ExtraColumns),
                         [](const testing::TestParamInfo<Schema>& info) {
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
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        recordset.SetField(static_cast<Field>(i), replacement.values[i]);
    }
    recordset.AddNew();
    recordset.SetField(Field::Name, "New card");
    data.Close();

    SqlFile file(book());
    EXPECT_EQ(file.rows(), (std::vector{replacement, card(1), named("New card")}));
    const auto extras = [&](const std::string& name) {
        return file.value(R"(SELECT "Kept" || '/' || "Stars" FROM "Address" WHERE "Name" = ')" +
                          name + "'");
    };
    EXPECT_EQ(extras("Card 9"), "kept 0/7");
    EXPECT_EQ(extras("Card 1"), "kept 1/7");
    EXPECT_EQ(extras("New card"), "default/3");
}

TEST_F(SchemaTest, NullReadsAsEmptyAndANumberAsItsText) {
    makeBook(book(), {});
    SqlFile(book()).exec(R"(INSERT INTO "Address" ("Name", "Address", "Work", "Home", "Fax",
                            "Email", "Website", "Other") VALUES
                            (NULL, 42, 3.5, -7, NULL, '', NULL, 'x'))");
    DataSource data;
    data.open(book());

    AddressRecord expected;
    expected[Field::Address] = "42";
    expected[Field::Work] = "3.5";
    expected[Field::Home] = "-7";
    expected[Field::Other] = "x";
    EXPECT_EQ(data.Recordset().Fields(), expected);
}

}  // namespace
