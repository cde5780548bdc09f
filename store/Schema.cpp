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

std::string createAddressTable() {
    std::string sql = "CREATE TABLE " + quoted(kTableName) + " (" + quoted("ID") +
                      " INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto name : kColumnNames) sql += ", " + quoted(name) + " TEXT";
    return sql + ")";
}

}  // namespace store
