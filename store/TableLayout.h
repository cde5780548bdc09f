#pragma once

#include <string>

#include "store/Sqlite.h"

namespace store {

// What the store must know of a book's table "Address" to address its rows
// safely, as read from the book.
struct TableLayout {
    // The table's name as the book spells it; SQLite ignores its letter case.
    std::string table;
    // A name of the rowid that no column of the table takes.
    std::string rowid;
    // The rowid is an INTEGER PRIMARY KEY AUTOINCREMENT column, so a card
    // keeps its rowid for life and no other card ever gets it. Otherwise a
    // VACUUM may renumber the rows, and a deleted card's rowid may be given
    // to a new one: a write must then also check that the row still holds
    // the card that was shown.
    bool lastingRowids = false;
    // Why typed text could not be stored as typed (a column's declared type
    // turns "007" into 7); empty when it can.
    std::string readOnlyReason;
};

struct TableCheck {
    enum class Problem { None, Missing, View, ColumnsMissing, NoRowid };
    Problem problem = Problem::None;
    // What is wrong, in words for the user.
    std::string detail;
    TableLayout layout;
};

// Reads how the connection's table "Address" is made, or what keeps it from
// being used. Throws sqlite::Failure.
TableCheck inspectAddressTable(const sqlite::Connection& connection);

}  // namespace store
