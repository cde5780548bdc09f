#include "store/AddressTable.h"

#include <sqlite3.h>

#include <string>

#include "store/Schema.h"

namespace store {
namespace {

std::string columnList() {
    std::string list;
    for (const auto name : kColumnNames) {
        if (!list.empty()) list += ", ";
        list += quoted(name);
    }
    return list;
}

std::string selectRow(std::string_view where, std::string_view order) {
    return "SELECT rowid, " + columnList() + " FROM " + quoted(kTableName) + std::string(where) +
           " ORDER BY rowid " + std::string(order) + " LIMIT 1";
}

std::string insertRow() {
    std::string sql = "INSERT INTO " + quoted(kTableName) + " (" + columnList() + ") VALUES (";
    for (std::size_t i = 1; i <= kFieldCount; ++i) {
        sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
    }
    return sql + ")";
}

// Column values are bound as ?1 to ?8 in column order, the rowid as ?9.
constexpr int kRowidParameter = kFieldCount + 1;

std::string updateRow(ChangedFields changed) {
    std::string sql = "UPDATE " + quoted(kTableName) + " SET ";
    const char* separator = "";
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (!changed[i]) continue;
        sql += separator + quoted(kColumnNames[i]) + " = ?" + std::to_string(i + 1);
        separator = ", ";
    }
    return sql + " WHERE rowid = ?" + std::to_string(kRowidParameter);
}

}  // namespace

AddressTable::Check AddressTable::check(const sqlite::Connection& connection) {
    sqlite::Statement kind(connection, "SELECT type FROM sqlite_schema WHERE name = ?1");
    kind.bind(1, kTableName);
    const bool found = kind.step();
    const std::string type = found ? kind.text(0) : std::string();
    kind.reset();
    if (!found) return {Problem::Missing, "the table \"Address\" is missing"};
    if (type != "table") return {Problem::View, "\"Address\" is a " + type + ", not a table"};

    sqlite::Statement columns(connection, "SELECT name FROM pragma_table_info(?1)");
    columns.bind(1, kTableName);
    std::bitset<kFieldCount> present;
    while (columns.step()) {
        const std::string name = columns.text(0);
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (name == kColumnNames[i]) present.set(i);
        }
    }
    columns.reset();
    if (!present.all()) {
        std::string missing;
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (present[i]) continue;
            missing += (missing.empty() ? "" : ", ") + quoted(kColumnNames[i]);
        }
        return {Problem::ColumnsMissing, "the table \"Address\" lacks the column(s) " + missing};
    }

    try {
        sqlite::Statement probe(connection, "SELECT rowid FROM " + quoted(kTableName));
    } catch (const sqlite::Failure& failure) {
        if (failure.code != SQLITE_ERROR) throw;
        return {Problem::NoRowid, "the table \"Address\" has no row numbers (WITHOUT ROWID)"};
    }
    return {};
}

AddressTable::AddressTable(const sqlite::Connection& connection)
    : connection_(connection),
      transaction_(connection),
      first_(connection, selectRow("", "ASC")),
      last_(connection, selectRow("", "DESC")),
      after_(connection, selectRow(" WHERE rowid > ?1", "ASC")),
      before_(connection, selectRow(" WHERE rowid < ?1", "DESC")),
      insert_(connection, insertRow()),
      remove_(connection, "DELETE FROM " + quoted(kTableName) + " WHERE rowid = ?1") {}

std::optional<StoredRow> AddressTable::fetch(sqlite::Statement& statement) {
    std::optional<StoredRow> row;
    try {
        if (statement.step()) {
            row.emplace();
            row->rowid = statement.integer(0);
            for (std::size_t i = 0; i < kFieldCount; ++i) {
                row->record.values[i] = statement.text(static_cast<int>(i) + 1);
            }
        }
    } catch (...) {
        statement.reset();
        throw;
    }
    statement.reset();
    return row;
}

std::optional<StoredRow> AddressTable::first() { return fetch(first_); }

std::optional<StoredRow> AddressTable::last() { return fetch(last_); }

std::optional<StoredRow> AddressTable::after(std::int64_t rowid) {
    after_.bind(1, rowid);
    return fetch(after_);
}

std::optional<StoredRow> AddressTable::before(std::int64_t rowid) {
    before_.bind(1, rowid);
    return fetch(before_);
}

std::int64_t AddressTable::insert(const AddressRecord& record) {
    sqlite::Transaction transaction(transaction_);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        insert_.bind(static_cast<int>(i) + 1, record.values[i]);
    }
    insert_.execute();
    const std::int64_t rowid = connection_.lastInsertRowid();
    transaction.commit();
    return rowid;
}

sqlite::Statement& AddressTable::updateStatement(ChangedFields changed) {
    auto& statement = updates_[changed.to_ulong()];
    if (!statement)
        statement = std::make_unique<sqlite::Statement>(connection_, updateRow(changed));
    return *statement;
}

bool AddressTable::update(std::int64_t rowid, const AddressRecord& record, ChangedFields changed) {
    auto& statement = updateStatement(changed);
    sqlite::Transaction transaction(transaction_);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (changed[i]) statement.bind(static_cast<int>(i) + 1, record.values[i]);
    }
    statement.bind(kRowidParameter, rowid);
    statement.execute();
    if (connection_.changes() == 0) return false;
    transaction.commit();
    return true;
}

void AddressTable::remove(std::int64_t rowid) {
    sqlite::Transaction transaction(transaction_);
    remove_.bind(1, rowid);
    remove_.execute();
    transaction.commit();
}

}  // namespace store
