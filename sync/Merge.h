#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "store/AddressRecord.h"
#include "sync/Hash.h"

namespace cardsync {

// Where a card stands on one side against the last sync of the pair.
enum class Side { Absent, Unchanged, Changed };

// What a card needs, from where it stands in the book and in the folder.
enum class Step {
    Nothing,         // as last synced on both sides
    Forget,          // gone from both sides: only the sync state goes
    DeleteFile,      // deleted in the book, unchanged in the folder
    DeleteFromBook,  // deleted in the folder, unchanged in the book
    CopyToFolder,    // only in the book: new there, or deleted in the folder but edited in the book
    CopyToBook,  // only in the folder: new there, or deleted in the book but edited in the folder
    Merge,       // on both sides, changed on at least one or met for the first time
};

// `known` is true when the pair has synced this card before; without that,
// Unchanged and Changed mean the same: present.
Step decide(bool known, Side book, Side file);

struct Merged {
    store::AddressRecord values;
    // Fields that both sides changed to different values: the book's value
    // stays, the folder's is added to Other.
    std::vector<store::Field> conflicts;
};

// Merges a card present on both sides, field by field. With `base` (the
// hashes of the values both sides had after the last sync), a field changed
// on one side only is taken from that side. Without it (the pair meets the
// card for the first time), a field empty on one side is taken from the
// other. A field both sides hold differently otherwise is a conflict: the
// book's value stays, and the folder's is appended to Other as one line that
// names the side in words and the day of the sync, never a file, as Other
// travels to every device: "<Field> on the phone's copy, <day>: <value>".
// A file that holds a book's value as the writers write it (exchange::
// writtenAs) holds the same value.
Merged mergeFields(const std::optional<FieldHashes>& base, const store::AddressRecord& book,
                   const store::AddressRecord& file, std::string_view day);

}  // namespace cardsync
