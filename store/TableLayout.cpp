/*
 * Examines the database's address table and records in a TableLayout how the program may use it,
 * or returns a Problem with a reason when it cannot. inspectAddressTable() checks in order that
 * the table exists and is a table, that every field column is present, that a rowid name remains
 * visible and that rows have rowids; then it notes whether rowids last, whether the UID column is
 * unique and whether the table may remove cards itself. A field column that converts numbers makes
 * the layout read-only rather than failing. The remaining functions build quoted SQL names from a
 * found layout.
 */
#include "store/TableLayout.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <set>
#include <vector>

#include "store/AddressRecord.h"
#include "store/BookObjects.h"
#include "store/Schema.h"

namespace store {
namespace {

using Problem = TableCheck::Problem;

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// SQLite's rule for the affinity of a declared type, as far as it matters
// here: does the column turn number-like text into a number?
bool convertsNumbers(const std::string& declared, bool strict) {
    const auto type = upper(declared);
    // In a STRICT table, ANY keeps values as given; other types are sorted by the rules below.
    if (strict && type == "ANY") return false;
    // The order follows SQLite's rule: INT is tested first, so "POINT" counts as numeric, while
    // "VARCHAR(20)" reaches the text test and does not convert.
    if (contains(type, "INT")) return true;
    if (contains(type, "CHAR") || contains(type, "CLOB") || contains(type, "TEXT")) return false;
    // No declared type or BLOB gives BLOB affinity, which keeps values as given; any other type,
    // such as NUMERIC or REAL, converts.
    if (type.empty() || contains(type, "BLOB")) return false;
    return true;
}

struct Column {
    std::string name;
    std::string declared;
    // Position of the column in the primary key, from 1; 0 when it is not part of it.
    int primaryKey;
};

std::vector<Column> columnsOf(const sqlite::Connection& connection, const std::string& table) {
    sqlite::Statement info(connection, "SELECT name, type, pk FROM pragma_table_info(?1)");
    info.bind(1, table);
    std::vector<Column> columns;
    while (info.step()) {
        columns.push_back({info.text(0), info.text(1), static_cast<int>(info.integer(2))});
    }
    info.reset();
    return columns;
}

bool hasLastingRowids(const sqlite::Connection& connection, const std::string& table,
                      const std::vector<Column>& columns) {
    // Only a single-column primary key can be the rowid, so a composite key of two or more columns
    // never counts.
    const auto keys = std::count_if(columns.begin(), columns.end(),
                                    [](const Column& column) { return column.primaryKey > 0; });
    if (keys != 1) return false;
    const auto key = std::find_if(columns.begin(), columns.end(),
                                  [](const Column& column) { return column.primaryKey > 0; });
    // SQLite allows AUTOINCREMENT only on a column that is the rowid.
    int autoIncrement = 0;
    const int code =
        sqlite3_table_column_metadata(connection.handle(), "main", table.c_str(), key->name.c_str(),
                                      nullptr, nullptr, nullptr, nullptr, &autoIncrement);
    if (code != SQLITE_OK) connection.fail(code);
    // AUTOINCREMENT stops SQLite from giving a deleted row's rowid to a later row.
    return autoIncrement != 0;
}

// A unique index, not partial, on the column alone.
bool hasUniqueIndex(const sqlite::Connection& connection, const std::string& table,
                    const std::string& column) {
    // Column names match without case, as SQLite compares them; the count of one keeps a unique
    // index on this column plus others from counting.
    sqlite::Statement find(
        connection,
        "SELECT 1 FROM pragma_index_list(?1) AS l WHERE l.\"unique\" "
        "AND NOT l.partial AND (SELECT count(*) FROM pragma_index_info(l.name)) "
        "= 1 AND (SELECT name FROM pragma_index_info(l.name)) = ?2 COLLATE NOCASE");
    find.bind(1, table);
    find.bind(2, column);
    const bool found = find.step();
    find.reset();
    return found;
}

// A REPLACE conflict clause in the table's definition, or a trigger on it
// that is not one of ours, may delete a card while another is written.
bool mayRemoveOtherCards(const sqlite::Connection& connection, const TableLayout& layout) {
    sqlite::Statement schema(connection,
                             "SELECT type, name, sql FROM sqlite_schema "
                             "WHERE tbl_name = ?1 COLLATE NOCASE AND type IN ('table', 'trigger')");
    schema.bind(1, layout.table);
    bool may = false;
    // Stops at the first table text or trigger that may remove cards.
    while (!may && schema.step()) {
        const std::string sql = schema.text(2);
        if (schema.view(0) == "table") {
            // REPLACE anywhere in the CREATE TABLE text counts, even inside a name or default, so
            // the answer leans toward yes.
            may = contains(upper(sql), "REPLACE");
        } else {
            // Triggers isOurs() recognises for this layout do not count.
            may = !isOurs(layout, schema.text(1), sql);
        }
    }
    schema.reset();
    return may;
}

}  // namespace

TableCheck inspectAddressTable(const sqlite::Connection& connection) {
    TableCheck check;
    auto& layout = check.layout;

    // The stored name, type and strictness are read back, since the name may differ in case from
    // kTableName and the object may be a view.
    sqlite::Statement find(connection,
                           "SELECT name, type, strict FROM pragma_table_list(?1) "
                           "WHERE schema = 'main'");
    find.bind(1, kTableName);
    const bool found = find.step();
    std::string type;
    bool strict = false;
    if (found) {
        layout.table = find.text(0);
        type = find.text(1);
        strict = find.integer(2) != 0;
    }
    find.reset();
    if (!found) return {Problem::Missing, "the table \"Address\" is missing", {}};
    if (type != "table") {
        return {Problem::View, quoted(layout.table) + " is a " + type + ", not a table", {}};
    }

    const auto columns = columnsOf(connection, layout.table);
    std::set<std::string> taken;
    std::bitset<kFieldCount> present;
    for (const auto& column : columns) {
        const auto name = upper(column.name);
        taken.insert(name);
        // The UID column is optional; when it is declared numeric or as BLOB it gets a reason it
        // cannot serve, and its uniqueness is then not checked.
        if (name == upper(std::string(kUidColumn))) {
            layout.uidColumn = column.name;
            if (convertsNumbers(column.declared, strict) ||
                upper(column.declared).find("BLOB") != std::string::npos) {
                layout.uidUnfit = "its column " + quoted(column.name) + " is declared " +
                                  column.declared + ", not as text";
            }
        }
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (name != upper(std::string(kColumnNames[i]))) continue;
            present.set(i);
            layout.columns[i] = column.name;
            // Only the first numeric field column sets the reason; the scan goes on to record
            // every column.
            if (layout.readOnlyReason.empty() && convertsNumbers(column.declared, strict)) {
                layout.readOnlyReason = "its column " + quoted(column.name) + " is declared " +
                                        column.declared +
                                        ", so typed text such as \"007\" would be stored as "
                                        "a number; the book is open read-only so that nothing "
                                        "typed is changed";
            }
        }
    }
    // With two fields absent, the message lists both, quoted and comma separated, in field order.
    if (!present.all()) {
        std::string missing;
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (present[i]) continue;
            missing += (missing.empty() ? "" : ", ") + quoted(kColumnNames[i]);
        }
        return {
            Problem::ColumnsMissing, "the table \"Address\" lacks the column(s) " + missing, {}};
    }

    // A column may take any of SQLite's names for the rowid, and then hides it.
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        if (!taken.contains(upper(name))) {
            layout.rowid = name;
            break;
        }
    }
    if (layout.rowid.empty()) {
        return {Problem::NoRowid,
                "the table \"Address\" has columns named \"rowid\", \"_rowid_\" and \"oid\", "
                "which hide the row numbers the program finds cards by",
                {}};
    }
    // Preparing alone is enough: in a WITHOUT ROWID table the name does not resolve and
    // preparation fails with SQLITE_ERROR, while other failures such as a busy file propagate.
    try {
        sqlite::Statement probe(connection,
                                "SELECT " + layout.rowid + " FROM " + quoted(layout.table));
    } catch (const sqlite::Failure& failure) {
        if (failure.code != SQLITE_ERROR) throw;
        return {Problem::NoRowid, "the table \"Address\" has no row numbers (WITHOUT ROWID)", {}};
    }
    layout.lastingRowids = hasLastingRowids(connection, layout.table, columns);
    if (!layout.uidColumn.empty() && layout.uidUnfit.empty()) {
        layout.uidUnique = hasUniqueIndex(connection, layout.table, layout.uidColumn);
    }
    layout.mayRemoveOtherCards = mayRemoveOtherCards(connection, layout);
    return check;
}

// Names go through quoted() so that names with spaces or keywords stay valid in SQL text.
std::string tableName(const TableLayout& layout) { return quoted(layout.table); }

std::string columnName(const TableLayout& layout, std::size_t field) {
    return quoted(layout.columns[field]);
}

std::string cardColumns(const TableLayout& layout, std::string_view prefix) {
    std::string list;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (i > 0) list += ", ";
        // With prefix "a.", each entry becomes a. followed by the quoted column name, joined by
        // comma and space in field order.
        list += prefix;
        list += quoted(layout.columns[i]);
    }
    return list;
}

}  // namespace store
