#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "store/AddressRecord.h"

struct sqlite3;

namespace store {
// Lets GoogleTest show a card readably when a comparison fails.
void PrintTo(const AddressRecord& record, std::ostream* out);
}  // namespace store

namespace testsupport {

// How the table "Address" of a test book is declared.
enum class Schema {
    // As the companion tool makes it: an ID column and the eight text columns.
    Current,
    // The eight text columns alone, no ID column.
    Legacy,
    // The eight columns in another order, between columns of other programs:
    // "Kept" (TEXT DEFAULT 'default') and "Stars" (INTEGER DEFAULT 3).
    ExtraColumns,
};

// Card number k of a test book: a distinct value in every field, with CR LF
// line breaks in "Address" and "Other".
store::AddressRecord card(int k);
// Cards 0 to count - 1.
std::vector<store::AddressRecord> cards(int count);
// A card with only its name filled in.
store::AddressRecord named(const std::string& name);

// Makes a database file and runs sql in it.
void makeDatabase(const std::filesystem::path& file, const std::string& sql);

// Makes a book file with the given rows in this order. In an ExtraColumns
// book row k holds "kept k" in "Kept" and 7 in "Stars".
void makeBook(const std::filesystem::path& file, const std::vector<store::AddressRecord>& rows,
              Schema schema = Schema::Current);

// Gives the book what the writing commands of corvello-db add to it: the
// cards' UIDs and the table that keeps deleted cards.
void keepDeletedCards(const std::filesystem::path& file);

// A plain SQLite connection to a book, standing for another program that
// has the file open. Failures throw std::runtime_error.
class SqlFile {
public:
    explicit SqlFile(const std::filesystem::path& file);
    ~SqlFile();
    SqlFile(const SqlFile&) = delete;
    SqlFile& operator=(const SqlFile&) = delete;

    void exec(const std::string& sql);
    void insert(const store::AddressRecord& record);
    // The first column of the first row; nullopt for no row or NULL.
    std::optional<std::string> value(const std::string& sql);
    // The rows of "Address" in rowid order.
    std::vector<store::AddressRecord> rows();

private:
    sqlite3* db_ = nullptr;
};

}  // namespace testsupport
