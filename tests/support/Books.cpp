/*
 * Builds and inspects test books through the SQLite C API, alongside the store under test.
 * makeDatabase creates a file and runs a schema. makeBook then adds rows through SqlFile inside
 * one transaction. SqlFile holds a connection and uses the local Query class, which prepares one
 * statement and finalizes it when it goes out of scope, for value, insert and rows. card, cards
 * and named build the records that tests compare against, and keepDeletedCards goes through the
 * store's own ExistingBook instead.
 */
#include "tests/support/Books.h"

#include <sqlite3.h>

#include <stdexcept>

#include "store/ExistingBook.h"
#include "store/Schema.h"

namespace store {

void PrintTo(const AddressRecord& record, std::ostream* out) {
    *out << "{";
    // Values are printed raw, so CR LF inside a field shows as a real line break in the failure
    // message.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        *out << (i ? ", " : "") << kColumnNames[i] << ": \"" << record.values[i] << "\"";
    }
    *out << "}";
}

}  // namespace store

namespace testsupport {
namespace {

using store::AddressRecord;
using store::Field;

std::string createTable(Schema schema) {
    switch (schema) {
        case Schema::Current:
            // Uses the store's own CREATE statement, so a Current book matches what the store
            // makes.
            return store::createAddressTable();
        case Schema::Legacy:
            return R"(CREATE TABLE "Address" ("Name" TEXT, "Address" TEXT, "Work" TEXT,
                "Home" TEXT, "Fax" TEXT, "Email" TEXT, "Website" TEXT, "Other" TEXT))";
        case Schema::ExtraColumns:
            // The eight columns come in the reverse of the store's order, so reading by position
            // would pick the wrong column.
            return R"(CREATE TABLE "Address" ("Kept" TEXT DEFAULT 'default', "Other" TEXT,
                "Website" TEXT, "Email" TEXT, "Stars" INTEGER DEFAULT 3, "Fax" TEXT,
                "Home" TEXT, "Work" TEXT, "Address" TEXT, "Name" TEXT))";
    }
    return "";
}

class Query {
public:
    // If prepare fails the constructor throws, so no destructor runs for that object.
    Query(sqlite3* db, const std::string& sql) : db_(db) {
        check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr));
    }
    ~Query() { sqlite3_finalize(stmt_); }
    // Copying is deleted so each statement is finalized once.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void bind(int parameter, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, and the explicit size means any bytes are
        // bound as they are.
        check(sqlite3_bind_text(stmt_, parameter, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
    }
    // Returns true for a row and false when done; any other code, such as SQLITE_BUSY, throws with
    // the connection's message.
    bool step() {
        const int code = sqlite3_step(stmt_);
        if (code == SQLITE_ROW) return true;
        if (code != SQLITE_DONE) check(code);
        return false;
    }
    void run() {
        while (step()) {
        }
    }
    std::optional<std::string> text(int column) const {
        // A SQL NULL gives a null pointer, reported as nullopt. Numbers come back as their text,
        // which is how 42 reads as "42".
        const auto* bytes = sqlite3_column_text(stmt_, column);
        if (!bytes) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(bytes),
                           sqlite3_column_bytes(stmt_, column));
    }

private:
    void check(int code) const {
        if (code != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

AddressRecord card(int k) {
    const auto n = std::to_string(k);
    AddressRecord record;
    record[Field::Name] = "Card " + n;
    record[Field::Address] = n + " Main Street\r\nSpringfield";
    record[Field::Work] = "555-01" + n;
    record[Field::Home] = "555-02" + n;
    record[Field::Fax] = "555-03" + n;
    record[Field::Email] = "card" + n + "@example.com";
    record[Field::Website] = "https://example.com/" + n;
    record[Field::Other] = "Note " + n + "\r\nsecond line";
    return record;
}

// A count of zero or less gives an empty vector.
std::vector<AddressRecord> cards(int count) {
    std::vector<AddressRecord> result;
    for (int k = 0; k < count; ++k) result.push_back(card(k));
    return result;
}

AddressRecord named(const std::string& name) {
    AddressRecord record;
    record[Field::Name] = name;
    return record;
}

void makeDatabase(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    const int code =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* error = nullptr;
    // The message from exec is used first; if open failed there is none, so sqlite3_errmsg
    // supplies it. The handle is closed on both paths.
    if (code != SQLITE_OK || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        sqlite3_close(db);
        throw std::runtime_error("cannot make " + file.string() + ": " + message);
    }
    sqlite3_close(db);
}

void keepDeletedCards(const std::filesystem::path& file) {
    store::ExistingBook book(file, store::ExistingBook::Use::Write,
                             store::StoreError::Operation::Open);
    // Adding the card identity and keeping deleted cards are done in one transaction and take
    // effect at commit.
    sqlite::Transaction transaction(book.transactions());
    book.addCardIdentity();
    book.keepDeletedCards();
    transaction.commit();
}

void makeBook(const std::filesystem::path& file, const std::vector<AddressRecord>& rows,
              Schema schema) {
    makeDatabase(file, createTable(schema));
    SqlFile book(file);
    // All inserts run in one transaction, so the book is written in one go.
    book.exec("BEGIN");
    for (const auto& row : rows) book.insert(row);
    if (schema == Schema::ExtraColumns) {
        // In a fresh table the first row has rowid 1, so rowid - 1 matches the card number: the
        // first row gets "kept 0".
        book.exec(R"(UPDATE "Address" SET "Kept" = 'kept ' || (rowid - 1), "Stars" = 7)");
    }
    book.exec("COMMIT");
}

SqlFile::SqlFile(const std::filesystem::path& file) {
    // Opened without SQLITE_OPEN_CREATE, so a missing file throws instead of creating an empty
    // database.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
}

SqlFile::~SqlFile() { sqlite3_close(db_); }

void SqlFile::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + message);
    }
}

std::optional<std::string> SqlFile::value(const std::string& sql) {
    Query query(db_, sql);
    // No row gives nullopt, and a NULL in the first column gives nullopt through text.
    if (!query.step()) return std::nullopt;
    return query.text(0);
}

void SqlFile::insert(const AddressRecord& record) {
    // Uses the store's own insert statement, with parameter i + 1 bound to field i, so values are
    // passed as bound text rather than spliced into SQL.
    Query query(db_, store::insertCard(store::kTableName));
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        query.bind(static_cast<int>(i) + 1, record.values[i]);
    }
    query.run();
}

std::vector<AddressRecord> SqlFile::rows() {
    // Columns are selected by name in field order, so the file's column order does not matter, and
    // ORDER BY rowid gives insertion order.
    Query query(db_, "SELECT " + store::columnList() + " FROM " + store::quoted(store::kTableName) +
                         " ORDER BY rowid");
    std::vector<AddressRecord> result;
    while (query.step()) {
        auto& row = result.emplace_back();
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            // A NULL column reads as an empty string.
            row.values[i] = query.text(static_cast<int>(i)).value_or("");
        }
    }
    return result;
}

}  // namespace testsupport
