#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/AddressRecord.h"
#include "store/AddressTable.h"
#include "sync/CardFolder.h"
#include "sync/Hash.h"
#include "sync/Summary.h"
#include "sync/SyncState.h"

// What a sync will do, card by card, worked out from both sides before
// anything is written. Planning reads the book through a BookView and the
// folder through a FolderView (CardFolder.h), so that it runs as well on
// cards held in memory.
namespace cardsync {

// What planning reads of the book.
class BookView {
public:
    virtual ~BookView() = default;
    // Calls `card` with the UID and the field hashes (hashFields) of every
    // card that has a UID; the UID is valid during the call only.
    virtual void scan(
        const std::function<void(std::string_view uid, const FieldHashes&)>& card) = 0;
    virtual std::optional<store::AddressRecord> read(const std::string& uid) = 0;
};

// What one card needs.
struct CardPlan {
    std::string uid;
    // The folder's side: new bytes for `fileName` (a new file when `newFile`;
    // its final name is settled when it is put in place), or its deletion.
    std::optional<std::string> bytes;
    std::string fileName;
    bool newFile = false;
    bool deleteFile = false;
    // The book's side. `expected` holds the hashes the card had when read;
    // the write happens only if it still has them.
    enum class BookWrite { None, Insert, Update, Delete } bookWrite = BookWrite::None;
    store::AddressRecord values;
    store::ChangedFields changed;
    std::optional<FieldHashes> expected;
    // The pair's state afterwards.
    enum class StateWrite { None, Put, Remove } stateWrite = StateWrite::None;
    CardState state;
    // The file's content was found as recorded, under a new stamp.
    bool sameContent = false;
    // Counted once the plan is carried out.
    Summary counts;
};

struct Plan {
    std::vector<CardPlan> cards;
    // Files skipped while planning, each a complete message.
    std::vector<std::string> problems;
};

// Plans the sync of a pair from its state at the last sync, the book's cards,
// and the folder's card files as listed. A card unchanged on both sides since
// the last sync (its values hash as recorded, its file has the recorded
// stamp) costs two look-ups: neither its values nor its file are read. A
// known file whose stamp changed is read, and parsed unless its content is
// what the state recorded. `today` dates the lines that conflicts add to
// Other ("Work on the phone's copy, <today>: ...").
Plan makePlan(TextMap<CardState> states, BookView& book, const std::vector<FolderEntry>& entries,
              const FolderView& folder, std::string_view today);

}  // namespace cardsync
