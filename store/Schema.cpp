/*
 * Builds the SQL text for the book's table from the fixed column names: quoting, the column list,
 * a readable list of the names, the CREATE TABLE of a new book, and a numbered INSERT.
 */
#include "store/Schema.h"

#include "store/AddressRecord.h"

namespace store {

std::string quoted(std::string_view name) {
    std::string result;
    result.reserve(name.size() + 2);
    result += '"';
    result += name;
    result += '"';
    return result;
}

std::string columnList() {
    std::string list;
    for (const auto name : kColumnNames) {
        if (!list.empty()) list += ", ";
        list += quoted(name);
    }
    return list;
}

std::string columnNamesInWords() {
    std::string names;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        // The first name has no separator, the last takes " and ", and the rest take ", ". For
        // names A, B and C this gives "A", "B" and "C".
        names += (i == 0 ? "" : i + 1 == kFieldCount ? " and " : ", ") + quoted(kColumnNames[i]);
    }
    return names;
}

std::string createAddressTable() {
    std::string sql = "CREATE TABLE " + quoted(kTableName) + " (" + quoted("ID") +
                      " INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto name : kColumnNames) sql += ", " + quoted(name) + " TEXT";
    return sql + ", " + quoted(kUidColumn) + " TEXT)";
}

std::string insertCard(std::string_view table) {
    std::string sql = "INSERT INTO " + quoted(table) + " (" + columnList() + ") VALUES (";
    for (std::size_t i = 1; i <= kFieldCount; ++i) {
        sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
    }
    return sql + ")";
}

}  // namespace store
