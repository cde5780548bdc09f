// Files that cannot be read whole: each gives a LegacyError of the right
// kind within the time limit, never a partial or doubled table. libmdb alone
// would read several of them without a word; the comments say how.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <thread>

#include "legacy/JetFile.h"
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
// In address_jet4_memo.mdb: the data page's count of row slots, then its
// four slots; the table's row count is where it is in the other file.
constexpr std::size_t kMemoSlotCount = 26 * kPage + 12;
constexpr std::size_t kMemoSlots = kMemoSlotCount + 2;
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

// address_jet4_memo.mdb with its data page listing `count` row slots: the
// four real ones, then `extra`'s offsets over and over (none: the zeros of
// the page's free space).
std::string extraSlots(std::uint16_t count, const std::string& extra) {
    std::string bytes = contents(fixture("address_jet4_memo.mdb"));
    bytes[kMemoSlotCount] = static_cast<char>(count & 0xff);
    bytes[kMemoSlotCount + 1] = static_cast<char>(count >> 8);
    for (std::size_t slot = 4; slot < count && !extra.empty(); ++slot) {
        for (std::size_t byte = 0; byte < 2; ++byte) {
            bytes[kMemoSlots + 2 * slot + byte] = extra[(2 * slot + byte) % extra.size()];
        }
    }
    return bytes;
}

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
        // libmdb reads the slots past the page's real rows as rows too.
        {"a row slot more on a page", [](const fs::path& file) { write(file, extraSlots(5, "")); },
         Kind::Unreadable, "rows on a page overlap"},
        {"row slots repeating the real rows",
         [](const fs::path& file) {
             const std::string real =
                 contents(fixture("address_jet4_memo.mdb")).substr(kMemoSlots, 8);
             write(file, extraSlots(604, real));
         },
         Kind::Unreadable, "rows on a page overlap"},
        {"two slots of one row",
         [](const fs::path& file) {
             const std::string bytes = contents(fixture("address_jet4_memo.mdb"));
             writePatched(file, "address_jet4_memo.mdb", kMemoSlots + 4,
                          bytes.substr(kMemoSlots + 2, 2));
         },
         Kind::Unreadable, "damaged or not a readable Access database"},
        {"table counts a row less than it holds",
         [](const fs::path& file) {
             writePatched(file, "address_jet4_memo.mdb", kRowCount, std::string("\3", 1));
         },
         Kind::Unreadable, "the table counts 3 rows, but 4 were found"},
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

// Not a file at all: refused at once, before anything opens it. Opening a
// named pipe to read waits for a writer; after a while the test opens it for
// writing itself, again and again, so that a fault fails instead of hanging.
class NotAFile : public testing::TestWithParam<std::string> {};

TEST_P(NotAFile, RefusedAtOnce) {
    testsupport::TempFolder folder;
    const fs::path file = folder.path() / "Address.mdb";
    const std::string& kind = GetParam();
    if (kind == "a named pipe") {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else if (kind == "a folder") {
        fs::create_directory(file);
    } else {
        fs::create_symlink("/dev/zero", file);
    }
    std::atomic<bool> done = false;
    std::thread rescue([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (kind != "a named pipe" || std::chrono::steady_clock::now() < giveUp) continue;
            const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
    });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(legacy::isJetFile(file));
    try {
        readLegacyBook(file, kLimit);
        ADD_FAILURE() << "read it";
    } catch (const LegacyError& error) {
        EXPECT_EQ(error.kind(), Kind::NotAFile) << error.what();
        EXPECT_NE(error.reason().find("not a file but " + kind), std::string::npos) << error.what();
    }
    done = true;
    rescue.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFile, testing::Values("a named pipe", "a folder", "a device"),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : info.param) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name;
                         });

// The time limit follows the bytes the file holds on the disk, and is never
// more than the largest Jet file needs: a sparse file of a terabyte holds
// only what was written into it.
TEST(ReadTimeLimit, FollowsTheBytesStored) {
    testsupport::TempFolder folder;
    const fs::path small = folder.path() / "small.mdb";
    write(small, contents(fixture("address_jet4_text.mdb")));
    const fs::path sparse = folder.path() / "sparse.mdb";
    write(sparse, contents(fixture("address_jet4_text.mdb")));
    fs::resize_file(sparse, std::uintmax_t{1} << 40);

    EXPECT_EQ(legacy::readTimeLimit(small), std::chrono::seconds(10));
    EXPECT_EQ(legacy::readTimeLimit(sparse), std::chrono::seconds(10));

    const fs::path big = folder.path() / "big.mdb";
    const int descriptor = ::open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(descriptor, 0);
    const bool allocated = ::posix_fallocate(descriptor, 0, off_t{3} << 30) == 0;
    ::close(descriptor);
    if (!allocated) GTEST_SKIP() << "no room for a file of 3 GiB";
    // The largest Jet file: 2 GiB at half a second per megabyte.
    EXPECT_EQ(legacy::readTimeLimit(big), std::chrono::seconds(10 + 1024));
}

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
