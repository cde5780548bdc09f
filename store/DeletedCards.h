#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/AddressRecord.h"
#include "store/AddressTable.h"
#include "store/Sqlite.h"
#include "store/TableLayout.h"

namespace store {

// Cards deleted from a book, kept in it so that they can be brought back.
// The book's own trigger copies every card deleted from "Address", by
// whatever program, with its UID, into the table "Address_deleted" (see
// store/BookObjects.h), so nothing of ours has to run for a card to be kept.
// The commands that write make these objects in their transaction; the
// window and the commands that only read use them when they are there.

struct KeptCard {
    // Names the kept copy within the table; later deletes have higher ones.
    std::int64_t entry = 0;
    // When the card was deleted, in seconds since 1970 (UTC).
    std::int64_t deleted = 0;
    // Empty when the card had none.
    std::string uid;
    AddressRecord record;
};

// Whether a book keeps its deleted cards and, when not, why, in words for
// the user that end without a full stop.
struct Keeping {
    bool kept = false;
    std::string reason;
};
Keeping keepingOf(const sqlite::Connection& connection, const TableLayout& layout);

// Makes the objects that keep deleted cards when the book lacks them, inside
// the caller's write transaction; requires hasCardIdentity(). Does nothing
// when another program's object holds one of their names: the book then
// keeps no deleted cards, and keepingOf() says why.
void keepDeletedCards(const sqlite::Connection& connection, const TableLayout& layout);

// The kept cards of a book whose keepingOf() is kept. Throws sqlite::Failure.
class DeletedCards {
public:
    DeletedCards(const sqlite::Connection& connection, const TableLayout& layout);

    // Every kept card that could come back, the last deleted first: those
    // whose UID no card of the book has now.
    void each(const std::function<void(const KeptCard&)>& card);
    // The last deleted of those.
    std::optional<KeptCard> last();
    // The last kept copy of the card `uid`, whether or not the book holds a
    // card with that UID again.
    std::optional<KeptCard> withUid(std::string_view uid);

    // Inside the caller's transaction: adds the card to the book through
    // `cards`, with its UID and values, and lets go of its kept copy. A card
    // with its UID in the book already is refused as Written::UidTaken.
    Written restore(AddressTable& cards, const KeptCard& card);

private:
    std::optional<KeptCard> fetch(sqlite::Statement& statement);

    sqlite::Statement comeBack_;
    sqlite::Statement withUid_;
    sqlite::Statement forget_;
};

}  // namespace store
