/*
 * Builds a new book. The constructor makes the table "Address" and reads back its layout, and the
 * cards go in through an AddressTable. finish() then adds the UID index, the search index and the
 * keeping of deleted cards. When repeated UIDs stop the UID index from being made, they are merged
 * first: for each UID the lowest rowid keeps its place and takes the values of the highest, and
 * the other rows are removed.
 */
#include "store/NewBook.h"

#include <sqlite3.h>

#include <vector>

#include "store/CardIdentity.h"
#include "store/DeletedCards.h"
#include "store/Schema.h"
#include "store/SearchIndex.h"

namespace store {

NewBook::NewBook(const sqlite::Connection& connection) : connection_(connection) {
    connection_.execute(createAddressTable());
    layout_ = inspectAddressTable(connection_).layout;
    cards_ = std::make_unique<AddressTable>(connection_, layout_);
}

void NewBook::finish(const std::function<void(bool changed)>& repeated) {
    // Filling ends here: cards() must not be used after finish, since cards_ is now empty.
    cards_.reset();
    try {
        addCardIdentity(connection_, layout_);
    } catch (const LayoutRefused&) {
        // Only repeated UIDs keep the index of a table we made from being made.
        mergeRepeatedUids(repeated);
        addCardIdentity(connection_, layout_);
    }
    addSearchIndex(connection_, layout_);
    keepDeletedCards(connection_, layout_);
}

void NewBook::mergeRepeatedUids(const std::function<void(bool changed)>& repeated) {
    const std::string table = tableName(layout_);
    const std::string uid = quoted(layout_.uidColumn);
    const std::string& rowid = layout_.rowid;
    sqlite::Statement cards(
        connection_, "SELECT " + rowid + ", " + cardColumns(layout_) + ", " + uid + " FROM " +
                         table + " WHERE " + uid + " IN (SELECT " + uid + " FROM " + table +
                         " GROUP BY " + uid + " HAVING count(*) > 1) ORDER BY " + uid + ", " +
                         rowid);
    struct Merged {
        std::int64_t first;
        AddressRecord original;
        AddressRecord last;
    };
    std::vector<Merged> merged;
    std::vector<std::int64_t> later;
    std::string current;
    while (cards.step()) {
        AddressRecord values;
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            values.values[i] = cards.text(static_cast<int>(i) + 1);
        }
        const std::string key = cards.text(static_cast<int>(kFieldCount) + 1);
        // A new UID starts a group. Its first row by rowid is the card, and its values begin as
        // both the original and the latest.
        if (merged.empty() || key != current) {
            current = key;
            merged.push_back({cards.integer(0), values, values});
            continue;
        }
        // Example: rows 3, 7 and 9 share a UID. Row 7 and row 9 each call repeated, with true when
        // their values differ from the row before. Rows 7 and 9 are removed, and row 3 takes row
        // 9's values, but only if they differ from its own.
        if (repeated) repeated(values != merged.back().last);
        merged.back().last = std::move(values);
        later.push_back(cards.integer(0));
    }
    cards.reset();

    AddressTable book(connection_, layout_);
    for (const auto row : later) book.remove(row);
    for (const auto& card : merged) {
        if (card.last == card.original) continue;
        book.update(card.first, card.last, ChangedFields().set());
    }
}

}  // namespace store
