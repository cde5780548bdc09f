#pragma once

#include <string>
#include <string_view>

namespace store {

// A name between double quotes, as SQL writes a name. Only our own fixed
// names, and names found equal to them, go through it; none holds a double
// quote.
std::string quoted(std::string_view name);

// The eight columns of a card, quoted, in card order: "Name", "Address", ...
std::string columnList();

// The eight columns as a message names them: "Name", "Address", ... and "Other".
std::string columnNamesInWords();

// The statement that makes the table "Address" of a new book: the eight text
// columns, after an "ID" INTEGER PRIMARY KEY AUTOINCREMENT column that keeps
// every card's rowid fixed for its whole life (VACUUM keeps it, and a deleted
// card's rowid is never given to another), and before the cards' "UID".
std::string createAddressTable();

// INSERT of one card into `table`, its eight values bound as ?1 to ?8 in
// card order: for tests and benchmarks that build books by hand. The
// programs write cards through AddressTable.
std::string insertCard(std::string_view table);

}  // namespace store
