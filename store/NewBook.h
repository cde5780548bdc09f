#pragma once

#include <functional>
#include <memory>

#include "store/AddressTable.h"
#include "store/Sqlite.h"
#include "store/TableLayout.h"

namespace store {

// A new book being filled, in an empty file that gets the book's name only
// once complete: the table "Address" made, the cards added through cards(),
// then finish() makes the cards' UID index and trigger, the search index and
// the table that keeps deleted cards, so that the book is whole from its
// first use.
class NewBook {
public:
    // Makes the table in `connection`'s empty database. Throws sqlite::Failure.
    explicit NewBook(const sqlite::Connection& connection);

    AddressTable& cards() { return *cards_; }

    // Cards that share a UID came from a source that held the same card more
    // than once: as an existing book would have it, the first is the card,
    // in its place, and each later one updates it. `repeated` hears of each
    // later one, with whether it changed the card. Throws sqlite::Failure.
    void finish(const std::function<void(bool changed)>& repeated = {});

private:
    void mergeRepeatedUids(const std::function<void(bool changed)>& repeated);

    const sqlite::Connection& connection_;
    TableLayout layout_;
    std::unique_ptr<AddressTable> cards_;
};

}  // namespace store
