#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/Sqlite.h"

namespace store {

// Every card's lasting identity, its UID, as vCards carry it.
//
// It lives in the card's own row, in an extra text column "UID" of the table
// "Address" with a unique index. A trigger gives each new row a random UUID
// ("urn:uuid:..."), made in SQL from randomblob(), when the INSERT gave none,
// so that cards added by the window or by any other program get one in the
// same transaction. Because the UID travels with its row, it survives a
// VACUUM that renumbers the rows, and a deleted card's UID leaves with it: a
// later card that reuses the rowid gets a new random UID. The window reads and
// writes only the eight columns, so books with or without the column work the
// same there.
inline constexpr std::string_view kUidColumn = "UID";

// True when the table "Address" has the column "UID", its unique index and
// the trigger that fills it.
bool hasCardIdentity(const sqlite::Connection& connection);

// True when the table "Address" has a column "UID" (complete or not).
bool hasUidColumn(const sqlite::Connection& connection);

// Adds what hasCardIdentity() looks for, giving every card without a UID a
// new one, as well as every card but the first of those that share a UID.
// Runs inside the caller's write transaction. Throws sqlite::Failure.
void addCardIdentity(const sqlite::Connection& connection);

// Writers of new books drop the unique index of the UIDs before adding many
// cards and add it again afterwards: one sort instead of a seek per card.
// addUidIndex() throws sqlite::Failure (SQLITE_CONSTRAINT_UNIQUE) when two
// cards share a UID.
void dropUidIndex(const sqlite::Connection& connection);
void addUidIndex(const sqlite::Connection& connection);

// The SQL script that addCardIdentity() runs, for writers of new books;
// `addColumn` is false when the table has the column already.
std::string cardIdentityScript(bool addColumn);

// A UID for a card of a book that has no column "UID" and cannot be written:
// derived from the book's absolute path and the card's rowid, so that it is
// the same on every export while the book stays where it is and keeps its
// rowids.
std::string derivedUid(std::string_view bookPath, std::int64_t rowid);

// The SQL expression of a new random UID, "urn:uuid:" and a version 4 UUID.
std::string newUidExpression();

}  // namespace store
