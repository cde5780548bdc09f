/*
 * Thin owners of a SQLite connection and a prepared statement, plus the SQL strings that the floor
 * benchmarks run. A BareStatement keeps a reference to its BareDatabase and reports failures
 * through it, so the database must outlive every statement made on it. Every error code is turned
 * into a thrown std::runtime_error carrying SQLite's message.
 */
#include "bench/BareSqlite.h"

#include <stdexcept>

#include "store/AddressRecord.h"
#include "store/Schema.h"

namespace bench {

BareDatabase::BareDatabase(const std::filesystem::path& file) {
    // There is no SQLITE_OPEN_CREATE flag, so the file must already exist; a missing file makes
    // the open fail and throw.
    const int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (code != SQLITE_OK) fail(code);
    // A connection that finds the book locked by another one waits up to 3000 ms before a step
    // fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 3000);
}

BareDatabase::~BareDatabase() { sqlite3_close_v2(db_); }

void BareDatabase::fail(int code) const {
    // The handle's message is more specific, and the bare code's text is used when no handle
    // exists.
    throw std::runtime_error(std::string("SQLite: ") +
                             (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)));
}

BareStatement::BareStatement(const BareDatabase& database, const std::string& sql)
    : database_(database) {
    const int code = sqlite3_prepare_v3(database.handle(), sql.c_str(), -1,
                                        SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (code != SQLITE_OK) database.fail(code);
}

BareStatement::~BareStatement() { sqlite3_finalize(stmt_); }

bool BareStatement::step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // The reset returns the statement to its start, so a caller that catches the exception can
    // step it again.
    sqlite3_reset(stmt_);
    database_.fail(code);
}

void BareStatement::run() {
    while (step()) {
    }
    // sqlite3_reset keeps the bound values, so a later run() repeats the same statement without
    // binding again.
    reset();
}

namespace sql {
namespace {

std::string table() { return store::quoted(store::kTableName); }

// The where text starts with its own space. For example, selectAfter() gives "SELECT rowid,
// <columns> FROM <table> WHERE rowid > ?1 ORDER BY rowid ASC LIMIT 1".
std::string selectRow(const std::string& where, const std::string& order) {
    return "SELECT rowid, " + store::columnList() + " FROM " + table() + where +
           " ORDER BY rowid " + order + " LIMIT 1";
}

std::string name() { return store::quoted(store::kColumnNames[store::index(store::Field::Name)]); }

}  // namespace

std::string selectFirst() { return selectRow("", "ASC"); }
std::string selectLast() { return selectRow("", "DESC"); }
std::string selectAfter() { return selectRow(" WHERE rowid > ?1", "ASC"); }
std::string selectBefore() { return selectRow(" WHERE rowid < ?1", "DESC"); }
std::string updateName() {
    return "UPDATE " + table() + " SET " + name() + " = ?1 WHERE rowid = ?2";
}
std::string insertName() { return "INSERT INTO " + table() + " (" + name() + ") VALUES (?1)"; }
std::string deleteRow() { return "DELETE FROM " + table() + " WHERE rowid = ?1"; }
std::string deleteAfter() { return "DELETE FROM " + table() + " WHERE rowid > ?1"; }

}  // namespace sql
}  // namespace bench
