#pragma once

#include <array>
#include <string>

#include "store/AddressRecord.h"
#include "store/Sqlite.h"

namespace store {

// What the store must know of a book's table "Address" to address its rows
// safely, as read from the book. Every statement about cards is built from
// it, never from our own spelling of the names.
struct TableLayout {
    // The table's name as the book spells it; SQLite ignores its letter case.
    std::string table;
    // The eight columns as the book spells them, in card order.
    std::array<std::string, kFieldCount> columns;
    // A name of the rowid that no column of the table takes.
    std::string rowid;
    // The rowid is an INTEGER PRIMARY KEY AUTOINCREMENT column, so a card
    // keeps its rowid for life and no other card ever gets it. Otherwise a
    // VACUUM may renumber the rows, and a deleted card's rowid may be given
    // to a new one: a write must then find the card by its UID, or check
    // that the row still holds the card that was shown.
    bool lastingRowids = false;
    // Why typed text could not be stored as typed (a column's declared type
    // turns "007" into 7); empty when it can.
    std::string readOnlyReason;
    // The column "UID" as the book spells it; empty when the table has none.
    std::string uidColumn;
    // The column "UID" holds text and a unique index covers it alone, so a
    // UID names one card at most.
    bool uidUnique = false;
    // Why the column "UID" cannot carry the cards' UIDs (it does not hold
    // text); empty when it can, or when there is no such column.
    std::string uidUnfit;
    // The table has rules of its own that may remove a card while another
    // is written (a REPLACE conflict clause, triggers of another program), so
    // every write is watched for that.
    bool mayRemoveOtherCards = false;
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

// The layout's names for SQL: the table, a column of the card, the rowid,
// the UID column.
std::string tableName(const TableLayout& layout);
std::string columnName(const TableLayout& layout, std::size_t field);
// Every column of the card, quoted, in card order, each after `prefix`.
std::string cardColumns(const TableLayout& layout, std::string_view prefix = {});

}  // namespace store
