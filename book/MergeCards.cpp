/*
 * Merges several cards of a book into one. mergedRecord builds the combined values in memory.
 * mergeCards then finds the cards by UID, writes the result over the first card and deletes the
 * rest, all in one transaction. Values that have no free field on the first card become labelled
 * lines of Other, built from kLabels and a local oneLine; linesOf and addLine keep Other free of
 * repeated lines. Deleting depends on the book keeping deleted cards, so that is checked before
 * any card is read or written. Any write that does not come back Done throws a StoreError before
 * the commit is reached.
 */
#include "book/MergeCards.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "book/Lines.h"
#include "store/DeletedCards.h"
#include "store/ExistingBook.h"

namespace book {
namespace {

using store::Field;
using store::StoreError;

// How a line of Other names a value of each field that another card held.
constexpr std::array<std::string_view, store::kFieldCount> kLabels = {
    "Name (other)", "Address (other)", "Work phone",      "Home phone",
    "Fax (other)",  "Email (other)",   "Website (other)", ""};

// The value on one line: its own line breaks become ", ".
std::string oneLine(std::string_view value) {
    std::string line;
    // Empty lines are dropped rather than joined. For example, "12 Oak St\r\n\r\nApt 3" becomes
    // "12 Oak St, Apt 3".
    forEachLine(value, [&](std::string_view part) {
        if (!part.empty()) line += (line.empty() ? "" : ", ") + std::string(part);
    });
    return line;
}

std::vector<std::string> linesOf(std::string_view value) {
    std::vector<std::string> lines;
    // Unlike oneLine, this keeps empty lines inside the value. forEachLine gives none after a
    // final line break.
    forEachLine(value, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string notWritten(const store::Written& written) {
    using Outcome = store::Written::Outcome;
    switch (written.outcome) {
        case Outcome::Gone:
            return "another program deleted a card meanwhile";
        case Outcome::Refused:
            return "a rule of the book's table refused it (" + written.reason + ")";
        case Outcome::Dropped:
        case Outcome::RemovedAnother:
            return "a rule of the book's table would not let it be written as it is";
        // Covers Done and any outcome not named above.
        default:
            return "it was not written";
    }
}

}  // namespace

store::AddressRecord mergedRecord(const std::vector<store::AddressRecord>& cards) {
    // `cards` must not be empty. The first card is the base; its own lines of Other, empty ones
    // included, stay first and in their order.
    store::AddressRecord merged = cards.front();
    auto other = linesOf(merged[Field::Other]);
    auto addLine = [&](std::string line) {
        if (std::find(other.begin(), other.end(), line) == other.end()) other.push_back(line);
    };
    // The other cards' lines of Other are added before any labelled line, so Other ends up as: the
    // first card's lines, then the others' lines, then labelled values in field order and then
    // card order.
    for (std::size_t c = 1; c < cards.size(); ++c) {
        for (const auto& line : linesOf(cards[c][Field::Other])) {
            if (!line.empty()) addLine(line);
        }
    }
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        if (i == store::index(Field::Other)) continue;
        // Example: the first card has Email "a@x" and an empty Work; the second has Email "b@x"
        // and Work "555". The result keeps "a@x", takes Work "555", and Other gains "Email
        // (other): b@x". A third card whose Work is "555" adds nothing, since it now equals the
        // merged value.
        for (std::size_t c = 1; c < cards.size(); ++c) {
            const std::string& value = cards[c].values[i];
            if (value.empty() || value == merged.values[i]) continue;
            if (merged.values[i].empty()) {
                merged.values[i] = value;
            } else {
                addLine(std::string(kLabels[i]) + ": " + oneLine(value));
            }
        }
    }
    std::string joined;
    // Joined with CR LF, the book's own line ending, with no break after the last line.
    for (const auto& line : other) joined += (joined.empty() ? "" : "\r\n") + line;
    merged[Field::Other] = joined;
    return merged;
}

MergedCards mergeCards(const std::filesystem::path& file, const std::vector<std::string>& uids) {
    store::ExistingBook book(file, store::ExistingBook::Use::Write, StoreError::Operation::Merge);
    MergedCards result;
    result.book = book.path();
    try {
        sqlite::Transaction transaction(book.transactions());
        // Both run inside the transaction, so whatever they change in the book is committed only
        // together with the merge.
        book.addCardIdentity();
        book.keepDeletedCards();
        const auto keeping = store::keepingOf(book.connection(), book.layout());
        if (!keeping.kept) {
            throw StoreError(StoreError::Operation::Merge, StoreError::Kind::NothingKept,
                             book.path(),
                             "the cards merged away could not be brought back, for the book "
                             "keeps no deleted cards: " +
                                 keeping.reason);
        }
        std::vector<store::StoredRow> rows;
        std::vector<store::AddressRecord> records;
        for (const auto& uid : uids) {
            auto row = book.cards().withUid(uid);
            if (!row) {
                throw StoreError(StoreError::Operation::Merge, StoreError::Kind::NoSuchCard,
                                 book.path(), "no card has the UID \"" + uid + "\"");
            }
            // The record is copied before the row is moved from, because after the move
            // row->record can no longer be relied on.
            records.push_back(row->record);
            rows.push_back(std::move(*row));
        }
        const auto merged = mergedRecord(records);
        store::ChangedFields changed;
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            // Only fields that differ from the first card's stored values are marked; in the Email
            // example above, that is Work and Other.
            changed[i] = merged.values[i] != rows.front().record.values[i];
        }
        auto check = [&](const store::Written& written) {
            if (written.outcome != store::Written::Outcome::Done) {
                throw StoreError(StoreError::Operation::Merge, StoreError::Kind::Refused,
                                 book.path(), notWritten(written));
            }
        };
        // The first card is updated before the others are removed. A failure at any step throws
        // before the commit.
        check(book.cards().update(rows.front().rowid, merged, changed));
        for (std::size_t c = 1; c < rows.size(); ++c) check(book.cards().remove(rows[c].rowid));
        // Updated inside the transaction so that the search index commits together with the cards.
        book.bringSearchIndexUpToDate();
        transaction.commit();
        // Filled only after a successful commit; on any throw the caller gets no result.
        result.card = {rows.front().rowid, rows.front().uid, merged};
        result.mergedAway = rows.size() - 1;
    } catch (const sqlite::Failure& failure) {
        throw book.error(failure);
    }
    return result;
}

}  // namespace book
