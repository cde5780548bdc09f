// Reading Jet files: every value of the test files arrives exactly as their
// README lists it, NULL apart from empty text, in full length, in UTF-8, with
// line breaks as stored, rows in the file's order.
#include <gtest/gtest.h>

#include "legacy/LegacyBook.h"
#include "tests/legacy/JetFiles.h"

namespace {

using namespace legacytest;
using legacy::LegacyCard;
using legacy::readLegacyBook;
using legacy::readLegacyTable;
using legacy::Row;
using legacy::Value;

constexpr auto kLimit = std::chrono::seconds(10);
const Value N = std::nullopt;

Value text(std::string value) { return value; }

// ---- The three address books ----------------------------------------------

TEST(ReadLegacyBook, TextColumns) {
    const std::vector<LegacyCard> expected = {
        {text("Ada Example"), text("1 Main Street\r\nSpringfield"), text("555-0100"),
         text("555-0101"), text("555-0102"), text("ada@example.com"),
         text("http://www.example.com/"), text("First card")},
        {text("Zoë Ünal-Šimić"), text("Große Straße 5\r\n80331 München"), text("+49 89 1234"),
         text(""), N, text("zoë@example.org"), text("http://example.org/ü"),
         text("Привет, 世界 — € ½")},
        {text("Only Name"), N, text(""), N, text(""), N, text(""), N},
        {N, N, N, N, N, N, N, N},
        {text(std::string(255, 'N')), text("Line 1\r\n\r\nLine 3 after a blank line"),
         text("  padded  "), text("tab\there"), text("O'Brien, \"Pat\""), text("back\\slash"),
         text("http://example.com/?a=1&b=2"), text(repeated("0123456789", 25) + "abcde")},
        {text("Last Card"), text("Trailing CRLF\r\n"), text("1"), text("2"), text("3"),
         text("last@example.com"), text(""), text("Ends here.")},
    };
    EXPECT_EQ(readLegacyBook(fixture("address_jet4_text.mdb"), kLimit), expected);
}

// Memos longer than libmdb's default cut of 16,383 bytes and longer than a
// page, and a character outside the Basic Multilingual Plane.
TEST(ReadLegacyBook, MemoColumns) {
    const std::vector<LegacyCard> expected = {
        {text("Short Memo"), text("2 Side Road\r\nTown"), text("1"), text("2"), text("3"),
         text("m@example.com"), text("http://m.example.com/"), text("short")},
        {text("Long Memo"), text(repeated("Address line äöü\r\n", 300)), text(""), text(""),
         text(""), text(""), text(""), text(repeated("Other text 0123456789 ", 1000))},
        {text("Empty And Null Memo"), text(""), N, N, N, N, N, N},
        {text("Unicode Memo"), text("東京都千代田区\r\n1-1"), N, N, N, N, N,
         text("Ελληνικά — 😀 emoji")},
    };
    const auto cards = readLegacyBook(fixture("address_jet4_memo.mdb"), kLimit);
    ASSERT_EQ(cards.size(), expected.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        for (std::size_t column = 0; column < store::kFieldCount; ++column) {
            // Whole values, but only their lengths in a failure message.
            EXPECT_EQ(cards[i][column], expected[i][column])
                << "card " << i + 1 << ", column " << store::kColumnNames[column] << ": "
                << (cards[i][column] ? cards[i][column]->size() : 0) << " bytes read, "
                << (expected[i][column] ? expected[i][column]->size() : 0) << " expected";
        }
    }
}

TEST(ReadLegacyBook, EmptyTable) {
    EXPECT_TRUE(readLegacyBook(fixture("address_jet4_empty.mdb"), kLimit).empty());
}

// ---- Other tables: Jet 3 code pages, moved rows, compressed Unicode --------

class ProjectTable : public testing::TestWithParam<const char*> {};

// The same row in a Jet 3 file, whose text is in code page 1252 ("£" is the
// single byte 0xA3), and in a Jet 4 file.
TEST_P(ProjectTable, TextsAndNulls) {
    const std::vector<std::string> columns = {
        "PROJ_NAME",          "PROJ_PROP_AUTHOR",  "PROJ_OPT_CURRENCY_SYMBOL", "PROJ_PROP_COMPANY",
        "PROJ_INFO_CAL_NAME", "PROJ_PROP_TITLE",   "PROJ_DATA_SOURCE",         "PROJ_PROP_CATEGORY",
        "PROJ_PROP_KEYWORDS", "PROJ_PROP_MANAGER", "PROJ_POOL_ATTACHED_TO",    "PROJ_PROP_SUBJECT",
        "PROJ_PROJECT",       "PROJ_VERSION",      "PROJ_ENT_LIST_SEPARATOR",  "PROJ_MACHINE_ID",
        "PROJ_CHECKEDOUTBY"};
    const auto rows = readLegacyTable(fixture(GetParam()), "MSP_PROJECTS", columns, kLimit);
    ASSERT_EQ(rows.size(), 1u);
    const Row& row = rows.front();
    EXPECT_EQ(row[0], "Project1");
    ASSERT_TRUE(row[1]);
    EXPECT_EQ(row[1]->size(), 348u);
    EXPECT_TRUE(row[1]->starts_with("Jon Iles this is a a vawesrasoih"));
    EXPECT_TRUE(row[1]->ends_with("jflksjadf as"));
    EXPECT_EQ(row[2], "£");
    EXPECT_EQ(row[3], "T");
    EXPECT_EQ(row[4], "Standard");
    EXPECT_EQ(row[5], "Project1");
    EXPECT_EQ(row[6], "Z:\\temp\\Project1.mpd");
    for (std::size_t i = 7; i < columns.size(); ++i) EXPECT_EQ(row[i], N) << columns[i];
}

INSTANTIATE_TEST_SUITE_P(Jet3AndJet4, ProjectTable,
                         testing::Values("test2V1997.mdb", "test2V2000.mdb"));

class OverflowTable : public testing::TestWithParam<const char*> {};

// In the Jet 4 file rows 3 and 5 have moved to another page and their slots
// point there: they still come third and fifth. Columns that a row does not
// store read as NULL.
TEST_P(OverflowTable, MovedRowsInPlaceAndMissingColumnsNull) {
    const std::vector<std::string> columns = {"data1", "data3", "data4", "data5", "data6",
                                              "data7", "data8", "data9", "data10"};
    const std::vector<Row> expected = {
        {text("row1col1"), N, N, N, N, N, N, N, N},
        {text("row2col1"), text("row2col3"), N, N, N, N, N, N, N},
        {N, text("row3col3"), N, N, N, N, N, text("row3col9"), N},
        {text("row4col1"), text("row4col2"), N, N, N, N, N, N, N},
        {N, text("row5col2"), N, N, N, N, N, N, N},
        {N, text("row6col2"), text("row6col3"), N, N, N, N, N, N},
        {text("row7col1"), N, N, N, N, text("row7col7"), N, N, N},
    };
    EXPECT_EQ(readLegacyTable(fixture(GetParam()), "Table1", columns, kLimit), expected);
}

INSTANTIATE_TEST_SUITE_P(Jet3AndJet4, OverflowTable,
                         testing::Values("overflowTestV1997.mdb", "overflowTestV2000.mdb"));

TEST(ReadLegacyTable, CompressedUnicode) {
    const std::vector<Row> expected = {
        {text("only ascii chars")},
        {text("ääkkösiä")},
        {text("Мир")},
        // The file holds ό and ύ with oxia (U+1F79, U+1F7B); the README
        // shows them as their canonical equivalents with tonos.
        {text("ϰαὶ τ\u1f79τ' ἐγὼ Κ\u1f7bϰλωπα")},
        {text("漢字仮名交じり文")},
        {text("3L9\x1d"
              "52\x02_AB(¥\x05!!V")},
        {text("ümlaut")},
        {text(firstCharacters())},
    };
    EXPECT_EQ(readLegacyTable(fixture("testUnicodeCompV2003.mdb"), "Table", {"Unicode"}, kLimit),
              expected);
}

// Columns come in the order asked for, not the table's.
TEST(ReadLegacyTable, ColumnsInTheOrderAskedFor) {
    const auto rows =
        readLegacyTable(fixture("address_jet4_text.mdb"), "Address", {"Other", "Name"}, kLimit);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (Row{text("First card"), text("Ada Example")}));
}

}  // namespace
