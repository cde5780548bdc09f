#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "store/AddressTable.h"
#include "store/Sqlite.h"
#include "store/TableLayout.h"

namespace store {

// Finding cards by a text in their Name or Email, ignoring case and accents
// as fold() does, fast in books of millions of cards.
//
// The index: the table "Address_folded" holds each card's UID with its Name
// and Email folded, and the FTS5 trigram index "Address_search" over it finds
// the entries that hold every three-character piece of the text. Rows are
// identified by UID, so a VACUUM that renumbers "Address" changes nothing.
// Folding is our own C++ code, which other programs cannot run; so triggers
// on "Address" (run by every program that writes the book, the window
// included) only note the UID of each card added, deleted or given a new
// Name, Email or UID in the small table "Address_stale", and our code folds
// and indexes those cards before it searches (catchUpSearchIndex()).
//
// Without the index, with cards still to catch up in a book that cannot be
// written, or for a text shorter than three characters, the search reads
// every card instead: correct, only slower.

// True when the book has the index, its tables and its triggers, all ours.
bool hasSearchIndex(const sqlite::Connection& connection, const TableLayout& layout);

// Makes the index of every card. Runs inside the caller's write transaction;
// requires hasCardIdentity(). Throws LayoutRefused when another program's
// object holds one of the index's names.
void addSearchIndex(const sqlite::Connection& connection, const TableLayout& layout);

// True when no card waits to be indexed.
bool searchIndexCurrent(const sqlite::Connection& connection);

// Indexes the cards noted in "Address_stale" and gives a UID to any card
// without one. Runs inside the caller's write transaction.
void catchUpSearchIndex(const sqlite::Connection& connection, const TableLayout& layout);

// Calls `found` for every card whose Name or Email holds `text`, in book
// (rowid) order. Only reads. Uses the index when `useIndex` (which requires
// hasSearchIndex()): the index for the cards it is current for, and the
// cards noted as changed since, as they are; otherwise reads every card.
void findByNameOrEmail(const sqlite::Connection& connection, const TableLayout& layout,
                       std::string_view text, bool useIndex,
                       const std::function<void(const StoredRow&)>& found);

}  // namespace store
