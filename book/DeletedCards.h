#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/DeletedCards.h"

namespace book {

// The cards a book keeps after they were deleted (see store/DeletedCards.h).

// Gives `each` every kept card that could come back, the last deleted first,
// and returns how many it gave. Only reads. Throws store::StoreError, of
// Kind::NothingKept when the book keeps no deleted cards (saying why).
std::size_t listDeletedCards(const std::filesystem::path& file,
                             const std::function<void(const store::KeptCard&)>& each);

struct RestoredCards {
    // The book's path, as opened.
    std::string book;
    std::size_t restored = 0;
    // A card that did not come back: its UID and why, in words that end
    // without a full stop.
    struct Missed {
        std::string uid;
        std::string reason;
    };
    std::vector<Missed> missed;
};

// Brings back the kept cards `uids`, or every kept card that can come back
// when `uids` is empty, each with its UID, in the order they were deleted;
// those that cannot come back are named in `missed`. One transaction, which
// first gives the book what keeping deleted cards needs when it lacks it.
// Throws store::StoreError.
RestoredCards restoreDeletedCards(const std::filesystem::path& file,
                                  const std::vector<std::string>& uids);

}  // namespace book
