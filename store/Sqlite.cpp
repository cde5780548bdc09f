/*
 * Wraps the SQLite C API so that every failing result code becomes a thrown sqlite::Failure
 * carrying the code and SQLite's message. A Connection owns the database handle, and each
 * Statement borrows one, prepares its text once for reuse, and reports failures through that
 * connection's fail(). Transaction drives three prepared Statements of one Connection: BEGIN
 * IMMEDIATE when built, COMMIT in commit(), and ROLLBACK from the destructor when commit() did not
 * finish.
 */
#include "store/Sqlite.h"

#include <sqlite3.h>

namespace sqlite {

Connection::Connection(const std::string& file, Mode mode, std::chrono::milliseconds busyTimeout,
                       const std::string& vfs) {
    // Each connection is used by one thread at a time (only sqlite3_interrupt
    // comes from another, and it takes no lock), so SQLite need not lock it
    // on every call.
    const int flags = (mode == Mode::ReadOnly    ? SQLITE_OPEN_READONLY
                       : mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    // SQLITE_OPEN_EXRESCODE makes failures carry extended codes such as SQLITE_IOERR_READ, so any
    // code that sorts them must mask the low byte, as StoreError::classify does.
    const int code =
        sqlite3_open_v2(file.c_str(), &db_, flags, vfs.empty() ? nullptr : vfs.c_str());
    if (code != SQLITE_OK) {
        // The open may still leave a handle, whose message is more specific than the generic text
        // for the code; it is copied into the Failure before the handle is closed.
        Failure failure{code, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)};
        sqlite3_close_v2(db_);
        throw failure;
    }
    // A zero timeout, the default argument, turns the busy handler off, so a locked file fails at
    // once with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
}

Connection::~Connection() { sqlite3_close_v2(db_); }

// sqlite3_db_readonly returns -1 when "main" is not a database, which reads as false here.
bool Connection::readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

std::int64_t Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

int Connection::changes() const { return sqlite3_changes(db_); }

bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void Connection::execute(const std::string& sql) const {
    const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) fail(code);
}

void Connection::close() {
    // Unlike sqlite3_close_v2 in the destructor, which defers the close while statements remain
    // unfinalized, sqlite3_close returns SQLITE_BUSY then, so the caller learns of it.
    const int code = sqlite3_close(db_);
    if (code != SQLITE_OK) fail(code);
    db_ = nullptr;
}

// The message is the connection's last error, so this must be called right after the failing call,
// before another call on this connection replaces it.
void Connection::fail(int code) const {
    throw Failure{code, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)};
}

Statement::Statement(const Connection& connection, std::string_view sql)
    : connection_(&connection) {
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept and run many times.
    const int code =
        sqlite3_prepare_v3(connection.handle(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (code != SQLITE_OK) connection.fail(code);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

void Statement::bind(int parameter, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may change or
    // vanish right after.
    const int code = sqlite3_bind_text64(stmt_, parameter, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK) connection_->fail(code);
}

void Statement::bind(int parameter, std::int64_t value) {
    const int code = sqlite3_bind_int64(stmt_, parameter, value);
    if (code != SQLITE_OK) connection_->fail(code);
}

void Statement::bindUncopied(int parameter, std::string_view text) {
    const int code =
        sqlite3_bind_text64(stmt_, parameter, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (code != SQLITE_OK) connection_->fail(code);
}

void Statement::bindNull(int parameter) {
    const int code = sqlite3_bind_null(stmt_, parameter);
    if (code != SQLITE_OK) connection_->fail(code);
}

bool Statement::step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // Resetting before throwing leaves the statement ready for its next run and ends its hold on
    // the file.
    sqlite3_reset(stmt_);
    connection_->fail(code);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // Clearing returns every parameter to NULL, so a value bound for one run never carries into
    // the next.
    sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::text(int column) const {
    // A NULL reads as empty text; a number as its text; a blob as its bytes.
    const auto* bytes = sqlite3_column_text(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
}

std::string_view Statement::view(int column) const {
    const auto* bytes = sqlite3_column_text(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes), size)
                 : std::string_view();
}

void Statement::execute() {
    // step() already resets before it throws; this reset also clears the bindings before the
    // failure goes on.
    try {
        while (step()) {
        }
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

Transaction::Statements::Statements(const Connection& connection)
    : begin(connection, "BEGIN IMMEDIATE"),
      commit(connection, "COMMIT"),
      rollback(connection, "ROLLBACK") {}

// When BEGIN throws, the constructor never finishes, so no destructor runs and no rollback is
// tried.
Transaction::Transaction(Statements& statements) : statements_(statements) {
    statements_.begin.execute();
}

Transaction::~Transaction() {
    if (!open_) return;
    // After some errors SQLite has already rolled back; a second rollback
    // then fails harmlessly.
    try {
        statements_.rollback.execute();
    } catch (const Failure&) {
    }
}

void Transaction::commit() {
    // open_ is cleared only after COMMIT succeeds; if COMMIT throws, for example while busy, the
    // destructor still rolls back.
    statements_.commit.execute();
    open_ = false;
}

}  // namespace sqlite
