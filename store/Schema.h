#pragma once

#include <string>
#include <string_view>

namespace store {

// A name between double quotes, as SQL writes a name. Only our own fixed
// names go through it; none holds a double quote.
std::string quoted(std::string_view name);

// The statement that makes the table "Address" of a new book: the eight text
// columns, after an "ID" INTEGER PRIMARY KEY AUTOINCREMENT column that keeps
// every card's rowid fixed for its whole life (VACUUM keeps it, and a deleted
// card's rowid is never given to another).
std::string createAddressTable();

}  // namespace store
