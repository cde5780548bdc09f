#include "store/AddressTable.h"

#include <string>

#include "store/Schema.h"

namespace store {
namespace {

std::string parameter(std::size_t number) { return "?" + std::to_string(number); }

// Column values are bound as ?1 to ?8 in column order; an UPDATE binds the
// row's identity after them, from ?9.
constexpr std::size_t kRowParameter = kFieldCount + 1;

// The row with the rowid bound at `first`, and, unless rowids last, still
// holding the card bound after it as it was read: NULL read as empty text,
// anything else as its text, compared byte for byte.
std::string rowCondition(const TableLayout& layout, std::size_t first) {
    std::string sql = layout.rowid + " = " + parameter(first);
    if (layout.lastingRowids) return sql;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        sql += " AND coalesce(CAST(" + quoted(kColumnNames[i]) +
               " AS TEXT), '') = " + parameter(first + 1 + i) + " COLLATE BINARY";
    }
    return sql;
}

std::string selectRow(const TableLayout& layout, std::string_view where, std::string_view order) {
    return "SELECT " + layout.rowid + ", " + columnList() + " FROM " + quoted(layout.table) +
           std::string(where) + " ORDER BY " + layout.rowid + " " + std::string(order) + " LIMIT 1";
}

std::string updateRow(const TableLayout& layout, ChangedFields changed) {
    std::string sql = "UPDATE " + quoted(layout.table) + " SET ";
    const char* separator = "";
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (!changed[i]) continue;
        sql += separator + quoted(kColumnNames[i]) + " = " + parameter(i + 1);
        separator = ", ";
    }
    return sql + " WHERE " + rowCondition(layout, kRowParameter);
}

}  // namespace

AddressTable::AddressTable(const sqlite::Connection& connection, TableLayout layout)
    : connection_(connection),
      layout_(std::move(layout)),
      transaction_(connection),
      first_(connection, selectRow(layout_, "", "ASC")),
      last_(connection, selectRow(layout_, "", "DESC")),
      after_(connection, selectRow(layout_, " WHERE " + layout_.rowid + " > ?1", "ASC")),
      before_(connection, selectRow(layout_, " WHERE " + layout_.rowid + " < ?1", "DESC")),
      insert_(connection, insertCard(layout_.table)),
      remove_(connection,
              "DELETE FROM " + quoted(layout_.table) + " WHERE " + rowCondition(layout_, 1)),
      exists_(connection,
              "SELECT 1 FROM " + quoted(layout_.table) + " WHERE " + rowCondition(layout_, 1)) {}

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

void AddressTable::bindRow(sqlite::Statement& statement, int parameter, std::int64_t rowid,
                           const AddressRecord& shown) {
    statement.bind(parameter, rowid);
    if (layout_.lastingRowids) return;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        statement.bind(parameter + 1 + static_cast<int>(i), shown.values[i]);
    }
}

std::optional<std::int64_t> AddressTable::insert(const AddressRecord& record) {
    sqlite::Transaction transaction(transaction_);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        insert_.bind(static_cast<int>(i) + 1, record.values[i]);
    }
    insert_.execute();
    if (connection_.changes() != 1) return std::nullopt;
    const std::int64_t rowid = connection_.lastInsertRowid();
    transaction.commit();
    return rowid;
}

sqlite::Statement& AddressTable::updateStatement(ChangedFields changed) {
    auto& statement = updates_[changed.to_ulong()];
    if (!statement) {
        statement = std::make_unique<sqlite::Statement>(connection_, updateRow(layout_, changed));
    }
    return *statement;
}

AddressTable::Write AddressTable::update(std::int64_t rowid, const AddressRecord& shown,
                                         const AddressRecord& record, ChangedFields changed) {
    auto& statement = updateStatement(changed);
    sqlite::Transaction transaction(transaction_);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (changed[i]) statement.bind(static_cast<int>(i) + 1, record.values[i]);
    }
    bindRow(statement, kRowParameter, rowid, shown);
    statement.execute();
    if (connection_.changes() == 1) {
        transaction.commit();
        return Write::Done;
    }
    bindRow(exists_, 1, rowid, shown);
    const bool exists = exists_.step();
    exists_.reset();
    return exists ? Write::Dropped : Write::RowGone;
}

void AddressTable::remove(std::int64_t rowid, const AddressRecord& shown) {
    sqlite::Transaction transaction(transaction_);
    bindRow(remove_, 1, rowid, shown);
    remove_.execute();
    transaction.commit();
}

}  // namespace store
