// corvello-db import: a new book with the schema of "corvello-db create",
// holding every card as the reader reads it, NULL kept; all or nothing; never
// over an existing file; the Access book left as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>

#include "book/BookError.h"
#include "book/ImportAddressBook.h"
#include "book/MakeAddressBook.h"
#include "cli/ImportCommand.h"
#include "legacy/LegacyBook.h"
#include "store/DataSource.h"
#include "tests/legacy/JetFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace legacytest;
using legacy::LegacyCard;
using legacy::LegacyError;
namespace fs = std::filesystem;

// The time limit handed to readLegacyBook wherever a test reads an Access book.
constexpr auto kLimit = std::chrono::seconds(10);

// Deleter for the unique_ptr in query, so the connection is closed on every way out, including the
// throw after a failed prepare.
struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// Runs `sql` on `file` and returns its rows, a NULL as std::nullopt.
std::vector<std::vector<std::optional<std::string>>> query(const fs::path& file,
                                                           const std::string& sql) {
    sqlite3* opened = nullptr;
    // Opened read-only, so checking a book cannot change it.
    sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, CloseDatabase> db(opened);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    }
    std::vector<std::vector<std::optional<std::string>>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // sqlite3_column_text gives a null pointer only for SQL NULL, so NULL stays apart from
            // empty text. The length comes from sqlite3_column_bytes, so bytes after an embedded
            // NUL are kept.
            const auto* text = sqlite3_column_text(statement, i);
            if (text) {
                row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                             sqlite3_column_bytes(statement, i)));
            } else {
                row.emplace_back();
            }
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

// Reads the eight columns in the card's field order, oldest row first. Each row's values then move
// one by one into the card's slots.
std::vector<LegacyCard> cardsOf(const fs::path& book) {
    std::vector<LegacyCard> cards;
    for (auto& row : query(book,
                           "SELECT Name, Address, Work, Home, Fax, Email, Website, Other "
                           "FROM Address ORDER BY rowid")) {
        LegacyCard& card = cards.emplace_back();
        std::move(row.begin(), row.end(), card.begin());
    }
    return cards;
}

// The parameter is the fixture's file name. Each test gets a fresh temporary folder.
class ImportTest : public testing::TestWithParam<const char*> {
protected:
    testsupport::TempFolder folder_;
};

TEST_P(ImportTest, EveryCardAsReadWithTheSchemaOfCreate) {
    const fs::path legacy = fixture(GetParam());
    const fs::path book = folder_.path() / "Address.mdb";
    const auto imported = book::importAddressBook(legacy, book);

    // The expected cards come from the reader itself. So the import is measured against what the
    // reader yields, not against a fixed list.
    const auto expected = legacy::readLegacyBook(legacy, kLimit);
    EXPECT_EQ(imported.book, book);
    EXPECT_EQ(imported.cards, expected.size());
    EXPECT_EQ(cardsOf(book), expected);

    // A book made by makeAddressBook in the same folder serves as the reference schema.
    const fs::path created = book::makeAddressBook(folder_.path() / "created.mdb", 0);
    const std::string schema = "SELECT type, name, sql FROM sqlite_schema ORDER BY name";
    // Comparing type, name and SQL text of every schema entry makes any difference in tables,
    // columns or indexes fail the test.
    EXPECT_EQ(query(book, schema), query(created, schema));
    // Only the two books remain, so the import left no side files beside its result.
    EXPECT_EQ(names(folder_.path()), (std::vector<std::string>{"Address.mdb", "created.mdb"}));
}

// Text columns, memo columns and an empty table. The empty one must still give zero cards and the
// full schema.
INSTANTIATE_TEST_SUITE_P(AddressBooks, ImportTest,
                         testing::Values("address_jet4_text.mdb", "address_jet4_memo.mdb",
                                         "address_jet4_empty.mdb"));

// The program opens the new book, NULL showing as empty text.
TEST(ImportedBook, OpensInTheStore) {
    testsupport::TempFolder folder;
    const fs::path book = folder.path() / "Address.mdb";
    book::importAddressBook(fixture("address_jet4_text.mdb"), book);
    store::DataSource data;
    data.open(book);
    EXPECT_FALSE(data.readOnly());
    // Two moves from the first record land on the third card of the text fixture. Its other fields
    // are NULL or empty text, and both must show as empty.
    data.Recordset().MoveNext();
    data.Recordset().MoveNext();
    store::AddressRecord third;
    third[store::Field::Name] = "Only Name";
    EXPECT_EQ(data.Recordset().Fields(), third);
}

TEST(ImportedBook, NeverOverAnExistingFile) {
    testsupport::TempFolder folder;
    const fs::path book = folder.path() / "Address.mdb";
    write(book, "someone's file");
    try {
        book::importAddressBook(fixture("address_jet4_text.mdb"), book);
        FAIL() << "imported over an existing file";
    } catch (const book::BookError& error) {
        EXPECT_NE(std::string(error.what()).find("already exists"), std::string::npos);
    }
    // The existing file keeps its bytes, and no other file appears beside it.
    EXPECT_EQ(contents(book), "someone's file");
    EXPECT_EQ(names(folder.path()), std::vector<std::string>{"Address.mdb"});
}

TEST(ImportedBook, NothingLeftBehindWhenTheAccessBookIsDamaged) {
    testsupport::TempFolder folder;
    const fs::path legacy = folder.path() / "old.mdb";
    // A copy of the memo fixture, cut at 36 × 4096 = 147,456 bytes, so reading it fails part way.
    writeCut(legacy, "address_jet4_memo.mdb", 36 * 4096);
    const std::string before = contents(legacy);
    EXPECT_THROW(book::importAddressBook(legacy, folder.path() / "Address.mdb"), LegacyError);
    // No partial Address.mdb stays behind after the error, and the damaged source keeps its bytes.
    EXPECT_EQ(names(folder.path()), std::vector<std::string>{"old.mdb"});
    EXPECT_EQ(contents(legacy), before);
}

// Reading a named pipe would wait for a writer that never comes.
TEST(ImportedBook, ANamedPipeIsRefusedWithoutReadingIt) {
    testsupport::TempFolder folder;
    const fs::path pipe = folder.path() / "old.mdb";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        book::importAddressBook(pipe, folder.path() / "Address.mdb");
        // ADD_FAILURE, unlike FAIL, lets the test go on to the folder check below.
        ADD_FAILURE() << "the pipe was imported";
    } catch (const LegacyError& error) {
        // The kind says the path is not a regular file. The reason must name the named pipe.
        EXPECT_EQ(error.kind(), LegacyError::Kind::NotAFile);
        EXPECT_NE(error.reason().find("named pipe"), std::string::npos) << error.reason();
    }
    EXPECT_EQ(names(folder.path()), std::vector<std::string>{"old.mdb"});
}

// ---- The command -------------------------------------------------------------

struct Parsed {
    std::vector<std::string_view> arguments;
    // Holds the ImportArguments that parseImport should return for these arguments.
    std::optional<cli::ImportArguments> import;  // none: a usage error
};

// Lets gtest show a failing case by its arguments, separated by spaces.
void PrintTo(const Parsed& parsed, std::ostream* out) {
    for (const auto argument : parsed.arguments) *out << argument << ' ';
}

class ImportCommandLine : public testing::TestWithParam<Parsed> {};

TEST_P(ImportCommandLine, Parses) {
    // A case with no expected arguments must be refused with a UsageError.
    if (!GetParam().import) {
        EXPECT_THROW(cli::parseImport(GetParam().arguments), cli::UsageError);
        return;
    }
    const auto import = cli::parseImport(GetParam().arguments);
    EXPECT_EQ(import.source, GetParam().import->source);
    EXPECT_EQ(import.book, GetParam().import->book);
}

// One argument puts the book at "Address.mdb". Two give source and book. No argument, three
// arguments, an unknown option or an empty argument are usage errors.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ImportCommandLine,
    testing::Values(Parsed{{"old.mdb"}, cli::ImportArguments{"old.mdb", "Address.mdb"}},
                    Parsed{{"old.mdb", "new.mdb"}, cli::ImportArguments{"old.mdb", "new.mdb"}},
                    Parsed{{}, std::nullopt}, Parsed{{"a.mdb", "b.mdb", "c.mdb"}, std::nullopt},
                    Parsed{{"old.mdb", "--sample", "3"}, std::nullopt},
                    Parsed{{""}, std::nullopt}));

// The real program, run from the folder that gets the book by default.
TEST(ImportCommand, PrintsHowManyCardsItImported) {
    testsupport::TempFolder folder;
    const fs::path out = folder.path() / "out.txt";
    // CORVELLO_DB is a string literal joined at compile time. The single quotes keep the paths
    // whole in the shell. Changing to the folder first makes the default Address.mdb land there.
    const std::string command = "cd '" + folder.path().string() +
                                "' && '" CORVELLO_DB "' import '" +
                                fixture("address_jet4_text.mdb").string() + "' > out.txt 2>&1";
    // Output and errors go to out.txt, so a failure shows what the program printed.
    EXPECT_EQ(std::system(command.c_str()), 0) << contents(out);
    EXPECT_NE(contents(out).find("Imported 6 cards from"), std::string::npos) << contents(out);
    // The text fixture has six cards.
    EXPECT_EQ(cardsOf(folder.path() / "Address.mdb").size(), 6u);
}

}  // namespace
