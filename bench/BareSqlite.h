#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// Plain SQLite for the floor measurements: the C API with nothing around it
// but failure checks. Opened read-write with SQLite's defaults (rollback
// journal, synchronous FULL) and the store's busy timeout. Failures throw
// std::runtime_error.
class BareDatabase {
public:
    explicit BareDatabase(const std::filesystem::path& file);
    ~BareDatabase();
    BareDatabase(const BareDatabase&) = delete;
    BareDatabase& operator=(const BareDatabase&) = delete;

    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(int code) const;

private:
    sqlite3* db_ = nullptr;
};

class BareStatement {
public:
    BareStatement(const BareDatabase& database, const std::string& sql);
    ~BareStatement();
    BareStatement(const BareStatement&) = delete;
    BareStatement& operator=(const BareStatement&) = delete;

    void bind(int parameter, std::int64_t value) { sqlite3_bind_int64(stmt_, parameter, value); }
    void bind(int parameter, const std::string& text) {
        sqlite3_bind_text(stmt_, parameter, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC);
    }
    // One step: true when a row is ready.
    bool step();
    // Runs the statement to its end and resets it.
    void run();
    void reset() { sqlite3_reset(stmt_); }
    sqlite3_stmt* handle() const { return stmt_; }

private:
    const BareDatabase& database_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The SQL that the floors run, over the store's table and columns.
namespace sql {
std::string selectFirst();
std::string selectLast();
std::string selectAfter();   // ?1 the rowid to seek past
std::string selectBefore();  // ?1 the rowid to seek before
std::string updateName();    // ?1 the name, ?2 the rowid
std::string insertName();    // ?1 the name
std::string deleteRow();     // ?1 the rowid
std::string deleteAfter();   // ?1 the last rowid to keep
}  // namespace sql

}  // namespace bench
