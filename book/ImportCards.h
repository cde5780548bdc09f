#pragma once

#include <cstddef>
#include <filesystem>

#include "book/NextCard.h"
#include "book/Progress.h"
#include "exchange/Sniff.h"

namespace book {

struct ImportedCards {
    std::filesystem::path book;
    bool madeBook = false;
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t unchanged = 0;
    // Pictures, logos, sounds and keys, which have no place in a card.
    std::size_t binaryValuesLeftOut = 0;
    // Values with octets that are no characters of the charset they declare,
    // each such octet read as U+FFFD.
    std::size_t damagedValues = 0;
    // Cards that hold nothing, left out.
    std::size_t emptySkipped = 0;
};

// Imports the cards that `next` gives into the existing book `book`, in one
// transaction, matching them to its cards by UID as importCards() does.
// Throws store::StoreError, or what `next` throws (nothing is changed then).
ImportedCards importCardsInto(const std::filesystem::path& book, const NextCard& next);

// What `source` holds, told by its content. Throws FileError when it is
// missing, cannot be read, or is none of the kinds that can be imported.
exchange::SourceKind sourceKind(const std::filesystem::path& source);

// Imports the cards of `source`, a vCard file (2.1, 3.0 or 4.0) or a CSV file
// (told by content, not by name), into the address book `book`: a card whose
// UID the book holds updates that card; any other card is added. When `book`
// does not exist it is made as "corvello-db create" makes it. All or nothing:
// the cards go in one transaction (a new book gets its name only when
// complete), and a source that cannot be read whole changes nothing. Throws
// FileError (the source, naming the line or card), store::StoreError (an
// existing book) or BookError (a new book).
// The cards read so far are told to `progress`.
ImportedCards importCards(const std::filesystem::path& source, const std::filesystem::path& book,
                          const Progress& progress = {});

}  // namespace book
