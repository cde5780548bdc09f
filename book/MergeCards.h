#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "store/AddressRecord.h"
#include "store/AddressTable.h"

namespace book {

// `cards` merged into the first: an empty field takes the first value the
// others have; where they differ, the first's value stays and each other
// value goes to a labelled line of Other ("Email (other): ann@example.org",
// "Work phone: 555-0101"), as an import puts values with no field of their
// own; the others' lines of Other are added to the first's. No line is added
// twice.
store::AddressRecord mergedRecord(const std::vector<store::AddressRecord>& cards);

struct MergedCards {
    // The book's path, as opened.
    std::string book;
    // The card that the others were merged into, as now stored.
    store::StoredRow card;
    std::size_t mergedAway = 0;
};

// Merges the cards with `uids` (two or more, each once) into the first, as
// mergedRecord() does, and deletes the others, which the book then keeps
// among its deleted cards, so that "restore" brings them back. One
// transaction; a book that cannot keep deleted cards is refused, unchanged.
// Throws store::StoreError.
MergedCards mergeCards(const std::filesystem::path& file, const std::vector<std::string>& uids);

}  // namespace book
