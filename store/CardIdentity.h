#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/Sqlite.h"
#include "store/TableLayout.h"

namespace store {

// Every card's lasting identity, its UID, as vCards carry it: the column
// "UID" of the table "Address" with a unique index, and the trigger that
// gives every new card one (see store/BookObjects.h). The window reads and
// writes only the eight columns, so books with or without it work the same
// there.

// A book's layout cannot take what a writing command needs, or another
// program's object holds a name of ours; what() says why, in words for the
// user. Nothing was changed.
class LayoutRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when every card added to the table gets a UID that names it alone.
bool hasCardIdentity(const sqlite::Connection& connection, const TableLayout& layout);

// Adds what hasCardIdentity() looks for, inside the caller's write
// transaction: the column (when the table has none), a UID for every card
// that has none, the unique index (when no unique index covers the column)
// and the trigger. It never changes a value a card has. Updates `layout`.
// Throws LayoutRefused when the column does not hold text, holds a value
// twice, or another program's object holds one of our names; sqlite::Failure
// otherwise.
void addCardIdentity(const sqlite::Connection& connection, TableLayout& layout);

// Writers of new books drop the unique index of the UIDs before adding many
// cards and add it again afterwards: one sort instead of a seek per card.
// addUidIndex() throws sqlite::Failure (SQLITE_CONSTRAINT_UNIQUE) when two
// cards share a UID.
void dropUidIndex(const sqlite::Connection& connection);
void addUidIndex(const sqlite::Connection& connection, const TableLayout& layout);

// A UID for a card of a book that keeps none: derived from the book's
// absolute path and the card's rowid, so that it is the same on every
// export while the book stays where it is and keeps its rowids.
std::string derivedUid(std::string_view bookPath, std::int64_t rowid);

// The SQL expression of a new random UID, "urn:uuid:" and a version 4 UUID.
std::string newUidExpression();

}  // namespace store
