#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/Sqlite.h"
#include "store/TableLayout.h"

namespace store {

// What our programs add to a book beside its table "Address", by name and
// by the exact statement that makes it. An object of one of these names is
// ours only when SQLite keeps exactly that statement for it; anything else
// of that name belongs to another program and is never changed or dropped.
//
// The cards' identity: the column "UID" (added when the table has none), its
// unique index "Address_UID" and the trigger "Address_new_UID", which gives
// each new row a random UUID ("urn:uuid:...") when the INSERT gave none, so
// that cards added by the window or any other program get one in the same
// transaction. The UID travels with its row: a VACUUM that renumbers the
// rows keeps it, and a later card that reuses a rowid gets a new one.
//
// The search index (see store/SearchIndex.h): the tables "Address_folded",
// "Address_search" and "Address_stale" and three triggers that note changed
// cards in "Address_stale".
//
// What imports remember (see store/ImportDigests.h): the table
// "Address_imported", a digest of each imported card and the UID of the card
// it became.

// The deleted cards (see store/DeletedCards.h): the table "Address_deleted",
// its index "Address_deleted_when" and the trigger "Address_keep_deleted",
// which copies every card deleted from "Address", by whatever program, into
// the table and lets go of those kept longer than the keeping limits allow.
// A deleted card is kept kKeptDays days, or longer while it is among the
// last kKeptCards deleted.
inline constexpr int kKeptDays = 30;
inline constexpr int kKeptCards = 1000;

struct BookObject {
    std::string type;  // "index", "table" or "trigger"
    std::string name;
    // The statement as sqlite_schema keeps it.
    std::string sql;
};

std::vector<BookObject> identityObjects(const TableLayout& layout);
std::vector<BookObject> searchObjects(const TableLayout& layout);
BookObject importObject();

std::vector<BookObject> deletedObjects(const TableLayout& layout);

// True when `sql` is the statement that made our object `name`.
bool isOurs(const TableLayout& layout, const std::string& name, const std::string& sql);

// Where each object stands in a book.
enum class Presence { Missing, Ours, Foreign };
Presence presence(const sqlite::Connection& connection, const BookObject& object);

// True when every object is there, as ours.
bool allPresent(const sqlite::Connection& connection, const std::vector<BookObject>& objects);

// The first object whose name another program's object holds, or nullptr.
const BookObject* firstForeign(const sqlite::Connection& connection,
                               const std::vector<BookObject>& objects);

}  // namespace store
