/*
 * Opens a book file and works on its kept deleted cards through store::DeletedCards. Listing opens
 * the book for reading and first checks that it keeps deleted cards. Restoring opens it for
 * writing and does all its work in one transaction. It adds the card identity and the keeping,
 * checks them, gathers the cards, restores each one and updates the search index before it
 * commits. An sqlite::Failure in either path becomes book.error(failure).
 */
#include "book/DeletedCards.h"

#include <algorithm>

#include "store/ExistingBook.h"

namespace book {
namespace {

using store::StoreError;

// keepingOf says whether the book keeps deleted cards, and if not, why. That reason goes into the
// error's text.
void requireKept(const store::ExistingBook& book, StoreError::Operation operation) {
    const auto keeping = store::keepingOf(book.connection(), book.layout());
    if (!keeping.kept) {
        throw StoreError(operation, StoreError::Kind::NothingKept, book.path(),
                         "the book keeps no deleted cards: " + keeping.reason);
    }
}

// The texts end without a full stop, as RestoredCards::Missed asks.
std::string missedReason(const store::Written& written) {
    using Outcome = store::Written::Outcome;
    switch (written.outcome) {
        case Outcome::UidTaken:
            return "the book holds a card with this UID";
        case Outcome::Refused:
            return "a rule of the book's table refused it (" + written.reason + ")";
        case Outcome::Dropped:
            return "the book's table dropped it, by a rule of its own";
        case Outcome::RemovedAnother:
            return "adding it would have removed another card, by a rule of the book's table";
        default:
            return "it was not written";
    }
}

}  // namespace

std::size_t listDeletedCards(const std::filesystem::path& file,
                             const std::function<void(const store::KeptCard&)>& each) {
    store::ExistingBook book(file, store::ExistingBook::Use::Read, StoreError::Operation::Read);
    requireKept(book, StoreError::Operation::Read);
    std::size_t count = 0;
    // Only SQLite failures are turned into book errors here. The StoreError that requireKept
    // throws passes through unchanged.
    try {
        store::DeletedCards(book.connection(), book.layout()).each([&](const auto& card) {
            each(card);
            ++count;
        });
    } catch (const sqlite::Failure& failure) {
        throw book.error(failure);
    }
    return count;
}

RestoredCards restoreDeletedCards(const std::filesystem::path& file,
                                  const std::vector<std::string>& uids) {
    store::ExistingBook book(file, store::ExistingBook::Use::Write, StoreError::Operation::Restore);
    RestoredCards result;
    result.book = book.path();
    try {
        // commit() is reached only when every step below succeeds. A throw leaves the transaction
        // uncommitted.
        sqlite::Transaction transaction(book.transactions());
        // Both additions come before requireKept, so the check sees the book as it will be, not as
        // it was opened.
        book.addCardIdentity();
        book.keepDeletedCards();
        requireKept(book, StoreError::Operation::Restore);
        store::DeletedCards deleted(book.connection(), book.layout());
        std::vector<store::KeptCard> cards;
        if (uids.empty()) {
            deleted.each([&](const store::KeptCard& card) { cards.push_back(card); });
            // each() gives the last deleted card first, and the reverse turns this into deletion
            // order. Example: A deleted, then B: each gives B, A, and A, B are restored in that
            // order.
            std::reverse(cards.begin(), cards.end());
        } else {
            // Cards are restored in the order of the UIDs given. A UID with no kept card is named
            // as missed and does not stop the others.
            for (const auto& uid : uids) {
                if (auto card = deleted.withUid(uid)) {
                    cards.push_back(std::move(*card));
                } else {
                    result.missed.push_back({uid, "no deleted card with this UID is kept"});
                }
            }
        }
        for (const auto& card : cards) {
            // A refused card does not end the loop or the transaction. It is named in missed with
            // the reason its outcome gives.
            const auto written = deleted.restore(book.cards(), card);
            if (written.outcome == store::Written::Outcome::Done) {
                ++result.restored;
            } else {
                result.missed.push_back({card.uid, missedReason(written)});
            }
        }
        // The search index is updated inside the same transaction, so it cannot be committed
        // without the restored cards.
        book.bringSearchIndexUpToDate();
        transaction.commit();
    } catch (const sqlite::Failure& failure) {
        throw book.error(failure);
    }
    return result;
}

}  // namespace book
