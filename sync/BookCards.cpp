#include "sync/BookCards.h"

#include "store/TableLayout.h"

namespace cardsync {
namespace {

CardWrite outcomeOf(const store::Written& written) {
    using Outcome = store::Written::Outcome;
    switch (written.outcome) {
        case Outcome::Done:
            return {};
        case Outcome::Dropped:
        case Outcome::Gone:
            return {CardWrite::Outcome::Dropped, {}};
        case Outcome::RemovedAnother:
            return {CardWrite::Outcome::Refused,
                    "writing it would have removed another card (a column that replaces the card "
                    "holding the same value, or a trigger)"};
        case Outcome::UidTaken:
            return {CardWrite::Outcome::Refused, "another card of the book has its UID"};
        case Outcome::Refused:
        case Outcome::Conflict:
            break;
    }
    return {CardWrite::Outcome::Refused, written.reason};
}

}  // namespace

BookCards::BookCards(const sqlite::Connection& connection)
    : table_(connection, store::inspectAddressTable(connection).layout) {}

void BookCards::scan(const std::function<void(std::string_view uid, const FieldHashes&)>& card) {
    FieldHashes hashes{};
    table_.scan([&](const store::CardView& row) {
        if (row.uid.empty()) return;
        for (std::size_t i = 0; i < store::kFieldCount; ++i) hashes[i] = hashField(row.values[i]);
        card(row.uid, hashes);
    });
}

std::optional<store::AddressRecord> BookCards::read(const std::string& uid) {
    auto row = table_.withUid(uid);
    if (!row) return std::nullopt;
    return std::move(row->record);
}

CardWrite BookCards::insert(const std::string& uid, const store::AddressRecord& record) {
    return outcomeOf(table_.insert(record, uid));
}

CardWrite BookCards::update(const std::string& uid, const store::AddressRecord& record,
                            store::ChangedFields changed) {
    const auto row = table_.withUid(uid);
    if (!row) return {CardWrite::Outcome::Dropped, {}};
    return outcomeOf(table_.update(row->rowid, record, changed));
}

CardWrite BookCards::remove(const std::string& uid) {
    const auto row = table_.withUid(uid);
    if (!row) return {CardWrite::Outcome::Dropped, {}};
    return outcomeOf(table_.remove(row->rowid));
}

}  // namespace cardsync
