#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/AddressRecord.h"
#include "store/AddressTable.h"
#include "store/Sqlite.h"
#include "sync/Hash.h"

namespace cardsync {

// The cards of a book by their UID, as a sync reads and writes them, through
// the book's one card path: every card streamed once, single cards read
// again by UID, and writes of the columns that change alone, each telling
// whether it was written. Requires the book's card identity
// (store::hasCardIdentity). Throws sqlite::Failure.
class BookCards {
public:
    explicit BookCards(const sqlite::Connection& connection);

    // Calls `card` with the UID and the field hashes of every card that has
    // a UID, in book order; the UID is valid during the call only. The values
    // themselves are hashed where SQLite holds them, never copied.
    void scan(const std::function<void(std::string_view uid, const FieldHashes&)>& card);
    std::optional<store::AddressRecord> read(const std::string& uid);

    // Write inside the caller's transaction; only Done wrote anything.
    store::Written insert(const std::string& uid, const store::AddressRecord& record);
    store::Written update(const std::string& uid, const store::AddressRecord& record,
                          store::ChangedFields changed);
    store::Written remove(const std::string& uid);

private:
    store::AddressTable table_;
};

}  // namespace cardsync
