#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over the SQLite C API. Failures throw sqlite::Failure,
// which the record set turns into a StoreError that names what it was doing.
namespace sqlite {

struct Failure {
    int code;
    std::string message;
};

class Connection {
public:
    // ReadWrite and ReadOnly open an existing database file and never make
    // one; Create also makes a new one, for a file that is still being
    // written under a name of its own.
    enum class Mode { ReadWrite, ReadOnly, Create };

    // An empty vfs names SQLite's default VFS.
    Connection(const std::string& file, Mode mode, std::chrono::milliseconds busyTimeout = {},
               const std::string& vfs = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    bool readOnly() const;
    std::int64_t lastInsertRowid() const;
    int changes() const;
    // True inside a transaction begun with BEGIN (or a SAVEPOINT).
    bool inTransaction() const;
    // Runs one or more statements of our own text that return no rows.
    void execute(const std::string& sql) const;
    // Closes the file now, reporting what the destructor would have to
    // ignore; the connection is then unusable.
    void close();
    [[noreturn]] void fail(int code) const;

private:
    sqlite3* db_ = nullptr;
};

// A statement prepared once and run many times. Every run ends with reset(),
// so that no statement keeps a read lock on the file between commands.
class Statement {
public:
    Statement(const Connection& connection, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;

    void bind(int parameter, std::string_view text);
    void bind(int parameter, std::int64_t value);
    // Binds text that stays valid and unchanged until the statement's next
    // run ends, without copying it.
    void bindUncopied(int parameter, std::string_view text);
    // Binds NULL, no value.
    void bindNull(int parameter);
    // True while a row is ready to be read.
    bool step();
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    // The same without a copy, valid until the next step() or reset().
    std::string_view view(int column) const;

    // Runs a statement that returns no rows, then resets it.
    void execute();

private:
    const Connection* connection_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE takes the write lock up front, so that the busy timeout
// applies; a deferred transaction would fail at once when upgrading its lock.
// Rolls back unless committed.
class Transaction {
public:
    struct Statements {
        Statement begin;
        Statement commit;
        Statement rollback;
        explicit Statements(const Connection& connection);
    };

    explicit Transaction(Statements& statements);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Statements& statements_;
    bool open_ = true;
};

}  // namespace sqlite
