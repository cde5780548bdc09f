// Files that cannot be read whole: each gives a LegacyError of the right
// kind within the time limit, never a partial or doubled table. libmdb alone
// would read several of them without a word; the comments say how.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>

#include "legacy/LegacyBook.h"
#include "tests/legacy/JetFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace legacytest;
using legacy::LegacyError;
using legacy::readLegacyBook;
using legacy::readLegacyTable;
using Kind = LegacyError::Kind;
namespace fs = std::filesystem;

constexpr auto kLimit = std::chrono::seconds(3);
// Time for starting and ending the child on a busy machine.
constexpr auto kGrace = std::chrono::seconds(2);

constexpr std::size_t kPage = 4096;
// Positions in address_jet4_text.mdb: the row count in the definition of
// "Address" (page 24), the slot of its third row on its data page (page 26),
// the kind of its page map, and the first record of a block of properties
// (after its "MR2"). libmdb steps from record to record by their stated
// lengths: stated as 0 bytes long, the record holds it forever.
constexpr std::size_t kRowCount = 24 * kPage + 16;
constexpr std::size_t kThirdSlot = 26 * kPage + 0x12;
constexpr std::size_t kPageMapKind = 106427;
constexpr std::size_t kPropertyRecord = 0x17da5;

// A case's name as a test name: its letters and digits.
const auto testName = [](const auto& info) {
    std::string name;
    for (const char c : info.param.name) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
};

struct BadFile {
    std::string name;
    std::function<void(const fs::path&)> make;
    Kind kind;
    std::string reason;  // a part of the reason
};

void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

const std::vector<BadFile>& badFiles() {
    static const std::vector<BadFile> files = {
        {"empty file", [](const fs::path& file) { write(file, ""); }, Kind::NotJet,
         "not an Access database"},
        {"random bytes", [](const fs::path& file) { write(file, randomBytes(64 * 1024)); },
         Kind::NotJet, "not an Access database"},
        {"Jet header, then random bytes",
         [](const fs::path& file) {
             write(file, contents(fixture("address_jet4_text.mdb")).substr(0, kPage) +
                             randomBytes(27 * kPage));
         },
         Kind::Unreadable, "damaged or not a readable Access database"},
        // libmdb pads a cut page with zeros: the rows there read as NULLs.
        {"cut within the data page",
         [](const fs::path& file) { writeCut(file, "address_jet4_text.mdb", 26 * kPage + 3000); },
         Kind::Unreadable, "ends within a page"},
        {"cut before the data page",
         [](const fs::path& file) { writeCut(file, "address_jet4_text.mdb", 27 * kPage); },
         Kind::RowsMissing, "the table counts 6 rows, but only 0 could be read"},
        {"cut after the definition of the table",
         [](const fs::path& file) { writeCut(file, "address_jet4_text.mdb", 20 * kPage); },
         Kind::Unreadable, "damaged or not a readable Access database"},
        // libmdb reads a memo whose pages are missing as empty text.
        {"memo pages cut off",
         [](const fs::path& file) { writeCut(file, "address_jet4_memo.mdb", 36 * kPage); },
         Kind::Unreadable, "the memo in the column \"Other\" cannot be found"},
        {"table counts a row more than it holds",
         [](const fs::path& file) {
             writePatched(file, "address_jet4_text.mdb", kRowCount, std::string("\7", 1));
         },
         Kind::RowsMissing, "the table counts 7 rows, but only 6 could be read"},
        // libmdb scans every page instead and takes a stale copy of the data
        // page, which doubles every card.
        {"page map of an unknown kind",
         [](const fs::path& file) {
             writePatched(file, "address_jet4_text.mdb", kPageMapKind, std::string("\2", 1));
         },
         Kind::Unreadable, "its map of pages cannot be read"},
        {"libmdb loops forever",
         [](const fs::path& file) {
             writePatched(file, "address_jet4_text.mdb", kPropertyRecord,
                          std::string("\0\0\0\0\7\0", 6));
         },
         Kind::Unreadable, "did not finish within 3 seconds"},
    };
    return files;
}

class BadFileTest : public testing::TestWithParam<BadFile> {
protected:
    testsupport::TempFolder folder_;
};

TEST_P(BadFileTest, ClearErrorWithinTheTimeLimit) {
    const BadFile& bad = GetParam();
    const fs::path file = folder_.path() / "Address.mdb";
    bad.make(file);
    const std::string before = contents(file);

    const auto start = std::chrono::steady_clock::now();
    try {
        const auto cards = readLegacyBook(file, kLimit);
        FAIL() << "read " << cards.size() << " cards";
    } catch (const LegacyError& error) {
        EXPECT_EQ(error.kind(), bad.kind) << error.what();
        EXPECT_NE(error.reason().find(bad.reason), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find('"' + file.string() + '"'), std::string::npos)
            << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLimit + kGrace);
    EXPECT_EQ(contents(file), before);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, testing::ValuesIn(badFiles()), testName);

// A slot marked deleted holds the row as it was: libmdb would return it,
// bringing a deleted card back.
TEST(DeletedRow, IsLeftOut) {
    testsupport::TempFolder folder;
    const fs::path file = folder.path() / "Address.mdb";
    std::string bytes = contents(fixture("address_jet4_text.mdb"));
    bytes[kThirdSlot + 1] = static_cast<char>(bytes[kThirdSlot + 1] | 0x80);
    bytes[kRowCount] = 5;
    write(file, bytes);

    const auto cards = readLegacyBook(file, kLimit);
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_EQ(cards[1][0], "Zoë Ünal-Šimić");
    EXPECT_EQ(cards[2][0], std::nullopt);
    EXPECT_EQ(cards[4][0], "Last Card");
}

struct Unusable {
    std::string name;
    std::string file;
    std::string table;
    std::vector<std::string> columns;
    Kind kind;
    std::string reason;
};

void PrintTo(const Unusable& unusable, std::ostream* out) { *out << unusable.name; }

class UnusableTable : public testing::TestWithParam<Unusable> {};

TEST_P(UnusableTable, SaysWhatIsMissing) {
    const Unusable& unusable = GetParam();
    try {
        readLegacyTable(fixture(unusable.file), unusable.table, unusable.columns, kLimit);
        FAIL() << "no error";
    } catch (const LegacyError& error) {
        EXPECT_EQ(error.kind(), unusable.kind) << error.what();
        EXPECT_EQ(error.reason(), unusable.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, UnusableTable,
    testing::Values(Unusable{"no such file",
                             "missing.mdb",
                             "Address",
                             {"Name"},
                             Kind::FileMissing,
                             "the file does not exist"},
                    Unusable{"no table",
                             "test2V1997.mdb",
                             "Address",
                             {"Name"},
                             Kind::TableMissing,
                             "it has no table \"Address\""},
                    // Jet matches names without case; the program matches them exactly.
                    Unusable{"table name in other case",
                             "address_jet4_text.mdb",
                             "ADDRESS",
                             {"Name"},
                             Kind::TableMissing,
                             "it has no table \"ADDRESS\""},
                    Unusable{"columns missing",
                             "address_jet4_text.mdb",
                             "Address",
                             {"Name", "Mobile", "Email", "Pager"},
                             Kind::ColumnMissing,
                             "the table \"Address\" lacks the column(s) \"Mobile\", \"Pager\""},
                    Unusable{"number column",
                             "testUnicodeCompV2003.mdb",
                             "Table",
                             {"Unicode", "ID"},
                             Kind::ColumnNotText,
                             "the column \"ID\" of the table \"Table\" does not hold text"},
                    Unusable{
                        "the licence text",
                        "LICENSE-Apache-2.0.txt",
                        "Address",
                        {"Name"},
                        Kind::NotJet,
                        "this is not an Access database: its first bytes are not those of the Jet "
                        "format"}),
    testName);

}  // namespace
