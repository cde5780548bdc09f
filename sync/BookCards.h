#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/AddressRecord.h"
#include "store/AddressTable.h"
#include "store/Sqlite.h"
#include "sync/Hash.h"
#include "sync/Plan.h"

namespace cardsync {

// What became of one write of a card.
struct CardWrite {
    enum class Outcome {
        Written,  // exactly the card's own row was written
        Dropped,  // nothing was written, without an error: a rule of the table
                  // (ON CONFLICT IGNORE, a trigger's RAISE(IGNORE)) dropped it,
                  // or the card is gone
        Refused,  // a rule of the table refused it, or it would have removed
                  // another card; `reason` says which
    };
    Outcome outcome = Outcome::Written;
    std::string reason;
};

// The cards of a book by their UID, as a sync reads and writes them, through
// the book's one card path: every card streamed once, single cards read
// again by UID, and writes of the columns that change alone. Requires the
// book's card identity (store::hasCardIdentity). Throws sqlite::Failure for
// every failure but a refused write.
class BookCards : public BookView {
public:
    explicit BookCards(const sqlite::Connection& connection);

    // Calls `card` with the UID and the field hashes of every card that has
    // a UID, in book order; the UID is valid during the call only. The values
    // themselves are hashed where SQLite holds them, never copied.
    void scan(const std::function<void(std::string_view uid, const FieldHashes&)>& card) override;
    std::optional<store::AddressRecord> read(const std::string& uid) override;

    // Write inside the caller's transaction (or savepoint); a write that is
    // not Written has written nothing.
    CardWrite insert(const std::string& uid, const store::AddressRecord& record);
    CardWrite update(const std::string& uid, const store::AddressRecord& record,
                     store::ChangedFields changed);
    CardWrite remove(const std::string& uid);

private:
    store::AddressTable table_;
};

}  // namespace cardsync
