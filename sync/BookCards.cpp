#include "sync/BookCards.h"

#include <sqlite3.h>

#include "store/CardIdentity.h"
#include "store/Schema.h"

namespace cardsync {
namespace {

using store::kColumnNames;
using store::kFieldCount;
using store::quoted;

std::string columnList() {
    std::string list;
    for (const auto name : kColumnNames) list += ", " + quoted(name);
    return list;
}

std::string selectAll() {
    return "SELECT " + quoted(store::kUidColumn) + columnList() + " FROM " +
           quoted(store::kTableName);
}

std::string insertSql() {
    std::string sql = "INSERT INTO " + quoted(store::kTableName) + " (" +
                      quoted(store::kUidColumn) + columnList() + ") VALUES (?1";
    for (std::size_t i = 0; i < kFieldCount; ++i) sql += ", ?" + std::to_string(i + 2);
    return sql + ")";
}

void readRecord(const sqlite::Statement& statement, store::AddressRecord& record) {
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        record.values[i] = statement.view(static_cast<int>(i) + 1);
    }
}

// Runs a write and tells what became of it: exactly one row written, none,
// or a constraint's refusal.
CardWrite checked(const sqlite::Connection& connection, sqlite::Statement& statement) {
    try {
        statement.execute();
    } catch (const sqlite::Failure& failure) {
        if ((failure.code & 0xff) != SQLITE_CONSTRAINT) throw;
        return {CardWrite::Outcome::Refused, failure.message};
    }
    if (connection.changes() == 1) return {};
    return {CardWrite::Outcome::Dropped, {}};
}

template <typename Body>
void running(sqlite::Statement& statement, Body body) {
    try {
        body();
    } catch (...) {
        statement.reset();
        throw;
    }
    statement.reset();
}

}  // namespace

BookCards::BookCards(const sqlite::Connection& connection)
    : connection_(connection),
      scan_(connection, selectAll() + " WHERE " + quoted(store::kUidColumn) + " IS NOT NULL"),
      read_(connection, selectAll() + " WHERE " + quoted(store::kUidColumn) + " = ?1"),
      insert_(connection, insertSql()),
      remove_(connection, "DELETE FROM " + quoted(store::kTableName) + " WHERE " +
                              quoted(store::kUidColumn) + " = ?1") {}

void BookCards::scan(const std::function<void(std::string_view uid, const FieldHashes&)>& card) {
    FieldHashes hashes{};
    running(scan_, [&] {
        while (scan_.step()) {
            for (std::size_t i = 0; i < kFieldCount; ++i) {
                hashes[i] = hashField(scan_.view(static_cast<int>(i) + 1));
            }
            card(scan_.view(0), hashes);
        }
    });
}

std::optional<store::AddressRecord> BookCards::read(const std::string& uid) {
    std::optional<store::AddressRecord> record;
    read_.bind(1, uid);
    running(read_, [&] {
        if (read_.step()) {
            record.emplace();
            readRecord(read_, *record);
        }
    });
    return record;
}

CardWrite BookCards::insert(const std::string& uid, const store::AddressRecord& record) {
    insert_.bind(1, uid);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        insert_.bind(static_cast<int>(i) + 2, record.values[i]);
    }
    return checked(connection_, insert_);
}

CardWrite BookCards::update(const std::string& uid, const store::AddressRecord& record,
                            store::ChangedFields changed) {
    if (changed.none()) return {};
    // Few cards change in a sync: one statement per call is cheap enough, and
    // it names the changed columns alone.
    std::string sql = "UPDATE " + quoted(store::kTableName) + " SET ";
    std::string separator;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (!changed[i]) continue;
        sql += separator + quoted(kColumnNames[i]) + " = ?" + std::to_string(i + 2);
        separator = ", ";
    }
    sql += " WHERE " + quoted(store::kUidColumn) + " = ?1";
    sqlite::Statement statement(connection_, sql);
    statement.bind(1, uid);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (changed[i]) statement.bind(static_cast<int>(i) + 2, record.values[i]);
    }
    return checked(connection_, statement);
}

CardWrite BookCards::remove(const std::string& uid) {
    remove_.bind(1, uid);
    return checked(connection_, remove_);
}

}  // namespace cardsync
