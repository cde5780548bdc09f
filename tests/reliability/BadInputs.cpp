/*
 * Builds the table of inputs that the reliability tests place as the book, each with a name, a
 * function that writes it at a given path, the verdict the program must reach, and either a word
 * of the expected message or the number of cards. The table is built on the first call and the
 * same vector is returned after that, so a test can pick an entry by its index. AsOtherUser
 * changes the effective user and group only while it lives. storedValue reads back one stored
 * value as its type and hex bytes through SqlFile.
 */
#include "tests/reliability/BadInputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

#include "tests/support/Books.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using testsupport::cards;
using testsupport::makeBook;
using testsupport::makeDatabase;
using testsupport::SqlFile;

// AsOtherUser uses this both as the group id and as the user id.
constexpr uid_t kNobody = 65534;

// The eight columns that several entries below splice in, so each of those tables differs from one
// that fits only in what its entry's name says.
const char* const kEightColumns =
    R"("Name" TEXT, "Address" TEXT, "Work" TEXT, "Home" TEXT, "Fax" TEXT, "Email" TEXT,
       "Website" TEXT, "Other" TEXT)";

// Binary mode writes the bytes exactly as given, "\r\n" included, and opening replaces any file
// already there.
void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// Two sample cards, then a third whose Address, Other and Name hold `sql`
// values, written by SQLite as they are.
std::function<void(const fs::path&)> oddCard(const std::string& name, const std::string& address,
                                             const std::string& other) {
    // The lambda runs after oddCard has returned, so it captures the three strings by value. They
    // are spliced in as SQL expressions, not as quoted text. With the two sample cards, the book
    // holds 3 cards.
    return [=](const fs::path& book) {
        makeBook(book, cards(2));
        SqlFile(book).exec(R"(INSERT INTO "Address" ("Name", "Address", "Other") VALUES ()" + name +
                           ", " + address + ", " + other + ")");
    };
}

// A book large enough to span many pages.
void largeBook(const fs::path& book) { makeBook(book, cards(300)); }

std::string pageSize(const fs::path& book) {
    return SqlFile(book).value("PRAGMA page_size").value_or("4096");
}

}  // namespace

const std::vector<BadInput>& badInputs() {
    static const std::vector<BadInput> inputs = {
        {"missing", [](const fs::path&) {}, Verdict::Refused, "does not exist"},
        {"empty file", [](const fs::path& book) { writeFile(book, ""); }, Verdict::Refused,
         "empty"},
        {"random bytes",
         [](const fs::path& book) {
             // A fixed seed gives the same 8192 bytes on every run. The cast keeps only the low
             // byte of each output.
             std::mt19937 random(5);
             std::string bytes;
             for (int i = 0; i < 8192; ++i) bytes += static_cast<char>(random());
             writeFile(book, bytes);
         },
         Verdict::Refused, "not an address book"},
        {"text file",
         [](const fs::path& book) {
             writeFile(book, "Name,Address,Work\r\nSomeone,1 High Street,555-0101\r\n");
         },
         Verdict::Refused, "not an address book"},
        {"truncated SQLite file",
         [](const fs::path& book) {
             // Cutting a 300-card book in half leaves it ending partway through its pages.
             largeBook(book);
             fs::resize_file(book, fs::file_size(book) / 2);
         },
         Verdict::Damaged, "damaged"},
        {"damaged page",
         [](const fs::path& book) {
             largeBook(book);
             // For 4096-byte pages, this overwrites bytes 20480 to 24575 (page * 5 up to page * 6
             // - 1) with one repeated byte.
             const auto page = std::stoul(pageSize(book));
             std::fstream file(book, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(static_cast<std::streamoff>(page * 5));
             for (std::size_t i = 0; i < page; ++i) file.put(static_cast<char>(0xA5));
         },
         Verdict::Damaged, "damaged"},
        {"directory", [](const fs::path& book) { fs::create_directory(book); }, Verdict::Refused,
         "folder"},
        // Reading a pipe that no program writes would wait for ever.
        {"named pipe",
         [](const fs::path& book) {
             // Throws so that a pipe that could not be made fails the test setup instead of
             // leaving no file in place.
             if (::mkfifo(book.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
         },
         Verdict::Refused, "named pipe"},
        {"dangling symbolic link",
         [](const fs::path& book) { fs::create_symlink("Moved away.mdb", book); }, Verdict::Refused,
         "Moved away.mdb"},
        {"no read permission",
         [](const fs::path& book) {
             makeBook(book, cards(2));
             // The trailing 0 and true in this entry set cards and asOtherUser, because root could
             // read the file whatever its bits say.
             fs::permissions(book, fs::perms::none);
             // The other user may pass through the book's folder, and the
             // temporary folder that holds it, to reach it.
             for (const auto& folder : {book.parent_path(), book.parent_path().parent_path()}) {
                 // Adds search permission for others on both folders, so the refusal can only come
                 // from the book's own bits.
                 fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
             }
         },
         Verdict::Refused, "permission", 0, true},
        {"table \"Address\" missing",
         [](const fs::path& book) {
             makeDatabase(book, std::string(R"(CREATE TABLE "Contacts" ()") + kEightColumns + ")");
         },
         Verdict::Refused, "\"Address\" is missing"},
        {"column missing",
         [](const fs::path& book) {
             // Every column but "Website", which is the word the message must name.
             makeDatabase(book, R"(CREATE TABLE "Address" ("Name" TEXT, "Address" TEXT,
                 "Work" TEXT, "Home" TEXT, "Fax" TEXT, "Email" TEXT, "Other" TEXT))");
         },
         Verdict::Refused, "\"Website\""},
        {"\"Address\" a view",
         [](const fs::path& book) {
             // The right columns exist, but "Address" is a view over them, not a table.
             makeDatabase(book, std::string(R"(CREATE TABLE "People" ()") + kEightColumns +
                                    R"(); CREATE VIEW "Address" AS SELECT * FROM "People")");
         },
         Verdict::Refused, "view"},
        {"WITHOUT ROWID table",
         [](const fs::path& book) {
             // Such a table has no rowid, and storedValue looks rows up by rowid.
             makeDatabase(book, std::string(R"(CREATE TABLE "Address" ()") + kEightColumns +
                                    R"(, PRIMARY KEY ("Name")) WITHOUT ROWID)");
         },
         Verdict::Refused, "ROWID"},
        {"many extra columns",
         [](const fs::path& book) {
             // The eight columns amid 500 columns of other programs.
             std::string sql = R"(CREATE TABLE "Address" ("ID" INTEGER PRIMARY KEY)";
             // The eight columns go in after the first 250 extras, between an INTEGER PRIMARY KEY
             // "ID" and the other 250, which makes 509 columns. The defaults fill the extras when
             // cards are inserted.
             for (int i = 0; i < 500; ++i) {
                 if (i == 250) sql += std::string(", ") + kEightColumns;
                 sql += ", \"Extra " + std::to_string(i) + "\" TEXT DEFAULT 'x'";
             }
             makeDatabase(book, sql + ")");
             SqlFile file(book);
             for (const auto& card : cards(3)) file.insert(card);
         },
         Verdict::Usable, "", 3},
        {"NULL values", oddCard("NULL", "NULL", "NULL"), Verdict::Usable, "", 3},
        {"integers and reals", oddCard("42", "-7", "3.25e10"), Verdict::Usable, "", 3},
        {"BLOBs", oddCard("x'00ff10'", "zeroblob(64)", "x'c328e282'"), Verdict::Usable, "", 3},
        {"invalid UTF-8",
         oddCard("CAST(x'4fc328' AS TEXT)", "CAST(x'ff' AS TEXT)", "CAST(x'e282ac80' AS TEXT)"),
         Verdict::Usable, "", 3},
        {"embedded NUL", oddCard("'a' || char(0) || 'b'", "char(0)", "'x' || char(0)"),
         Verdict::Usable, "", 3},
        {"10 MB value",
         oddCard("printf('%.*c', 10485760, 'a')", "'Big'", "printf('%.*c', 10485760, 'b')"),
         Verdict::Usable, "", 3},
        {"value of 5,000 lines",
         oddCard("'Long'",
                 "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                 " SELECT group_concat('line ' || i, char(13, 10)) FROM n)",
                 "'short'"),
         Verdict::Usable, "", 3},
    };
    // A function-local static is built once, so every call returns the same vector and row indexes
    // stay valid across calls.
    return inputs;
}

// Only a process running as root switches. The group changes first, because once the effective
// user is no longer root the group could not be changed. If either change fails, the constructor
// throws.
AsOtherUser::AsOtherUser() {
    if (::geteuid() != 0) return;
    if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) {
        throw std::runtime_error("cannot act as the user nobody");
    }
    switched_ = true;
}

AsOtherUser::~AsOtherUser() {
    if (!switched_) return;
    // The user is restored first so that root's rights are back before setegid(0). A destructor
    // cannot throw, and the process would otherwise stay as the other user, so failure terminates.
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::terminate();
}

std::string storedValue(const fs::path& book, std::string_view column, int rowid) {
    // The column name is quoted as an identifier. For a text value "ab", the query gives
    // "text:6162", and a rowid with no row gives "no row".
    const std::string name = "\"" + std::string(column) + "\"";
    return SqlFile(book)
        .value("SELECT typeof(" + name + ") || ':' || hex(" + name +
               R"() FROM "Address" WHERE rowid = )" + std::to_string(rowid))
        .value_or("no row");
}

}  // namespace reliability
