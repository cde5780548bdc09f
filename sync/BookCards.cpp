/*
 * Wraps the book's table "Address" so that a sync reaches cards by UID. The constructor reads the
 * table's layout once. Update and remove first look the row up by UID and then write it by its
 * rowid. A UID that no longer matches a row gives a Gone result instead of a write.
 */
#include "sync/BookCards.h"

#include "store/TableLayout.h"

namespace cardsync {
namespace {

// This is the result of an update or delete whose UID matched no row, so nothing was written.
store::Written gone() {
    store::Written written;
    written.outcome = store::Written::Outcome::Gone;
    return written;
}

}  // namespace

BookCards::BookCards(const sqlite::Connection& connection)
    : table_(connection, store::inspectAddressTable(connection).layout) {}

void BookCards::scan(const std::function<void(std::string_view uid, const FieldHashes&)>& card) {
    // One array is reused for every row, so `card` must copy the hashes if it keeps them.
    FieldHashes hashes{};
    table_.scan([&](const store::CardView& row) {
        if (row.uid.empty()) return;
        for (std::size_t i = 0; i < store::kFieldCount; ++i) hashes[i] = hashText(row.values[i]);
        card(row.uid, hashes);
    });
}

std::optional<store::AddressRecord> BookCards::read(const std::string& uid) {
    auto row = table_.withUid(uid);
    if (!row) return std::nullopt;
    return std::move(row->record);
}

store::Written BookCards::insert(const std::string& uid, const store::AddressRecord& record) {
    return table_.insert(record, uid);
}

store::Written BookCards::update(const std::string& uid, const store::AddressRecord& record,
                                 store::ChangedFields changed) {
    const auto row = table_.withUid(uid);
    if (!row) return gone();
    return table_.update(row->rowid, record, changed);
}

store::Written BookCards::remove(const std::string& uid) {
    const auto row = table_.withUid(uid);
    if (!row) return gone();
    return table_.remove(row->rowid);
}

}  // namespace cardsync
