#include "sync/Apply.h"

#include <algorithm>
#include <csignal>

#include "sync/BookCards.h"
#include "sync/SyncError.h"
#include "sync/SyncState.h"

namespace cardsync {
namespace {

// A file changed this recently may change again within the same tick of the
// file system's clock without its stamp showing it; its state records no
// modification time, so that the next sync compares its content instead.
constexpr std::int64_t kRacyNanoseconds = 2'000'000'000;
constexpr int kMostNameTries = 100;
// More new files than this are made durable by one sync of the whole file
// system instead of one each.
constexpr long kMostFilesSyncedOneByOne = 64;

std::string stemOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

void notSynced(const CardPlan& card, const std::string& why, Summary& summary) {
    summary.problems.push_back("The card " + inQuotes(card.uid) +
                               " was not synced this time: " + why);
}

void putInPlace(CardPlan& card, const std::string& temporary, const CardFolder& folder) {
    if (!card.newFile) {
        folder.replace(temporary, card.fileName);
    } else {
        // Another file may hold the name the UID gives: the card then takes
        // the next free one.
        const std::string stem = stemOf(card.fileName);
        int tries = 1;
        while (!folder.place(temporary, card.fileName)) {
            if (++tries > kMostNameTries) {
                folder.remove(temporary);
                throw SyncError("No free file name for the card " + inQuotes(card.uid) +
                                " in the folder " + inQuotes(folder.path()) +
                                ".\nRemove the files named " + inQuotes(stem + "-*.vcf") + ".");
            }
            card.fileName = stem + "-" + std::to_string(tries) + ".vcf";
        }
        card.state.file = card.fileName;
    }
    card.state.stamp = folder.stamp(card.fileName);
}

// The statements of a savepoint around one card's writes. A failure that
// throws needs none of them: the whole transaction is rolled back.
struct SavepointStatements {
    sqlite::Statement begin;
    sqlite::Statement release;
    sqlite::Statement rollBack;
    explicit SavepointStatements(const sqlite::Connection& connection)
        : begin(connection, "SAVEPOINT sync_card"),
          release(connection, "RELEASE sync_card"),
          rollBack(connection, "ROLLBACK TO sync_card") {}
};

class BookWriter {
public:
    BookWriter(BookFile& book, const CardFolder& folder, std::int64_t started, Summary& summary)
        : book_(book),
          folder_(folder),
          cards_(book.connection()),
          state_(book.connection(), folder.path()),
          savepoints_(book.connection()),
          started_(started),
          summary_(summary) {}

    // Returns whether the card's writes and state were kept.
    bool apply(const CardPlan& card) {
        std::optional<store::AddressRecord> now;
        if (card.bookWrite != CardPlan::BookWrite::None) {
            now = cards_.read(card.uid);
            if (!stillAsRead(card, now)) return false;
        }
        savepoints_.begin.execute();
        CardWrite written = write(card);
        if (written.outcome == CardWrite::Outcome::Written && !rowAsPlanned(card)) {
            written.outcome = CardWrite::Outcome::Dropped;
        }
        if (written.outcome != CardWrite::Outcome::Written) {
            savepoints_.rollBack.execute();
            savepoints_.release.execute();
            leftOut(card, now, written);
            return false;
        }
        recordState(card);
        savepoints_.release.execute();
        return true;
    }

private:
    // The window or another program may have changed the card since it was
    // read; the next sync then merges that change.
    bool stillAsRead(const CardPlan& card, const std::optional<store::AddressRecord>& now) {
        const bool same = card.bookWrite == CardPlan::BookWrite::Insert
                              ? !now.has_value()
                              : now.has_value() && hashFields(*now) == *card.expected;
        if (!same) {
            summary_.problems.push_back("The card " + inQuotes(card.uid) +
                                        " changed in the book during the sync; the next sync "
                                        "takes that change.");
        }
        return same;
    }

    CardWrite write(const CardPlan& card) {
        switch (card.bookWrite) {
            case CardPlan::BookWrite::None:
                return {};
            case CardPlan::BookWrite::Insert:
                return cards_.insert(card.uid, card.values);
            case CardPlan::BookWrite::Update:
                return cards_.update(card.uid, card.values, card.changed);
            case CardPlan::BookWrite::Delete:
                return cards_.remove(card.uid);
        }
        return {};
    }

    // A card is recorded as synced only when its row is there (or, deleted,
    // gone): a trigger may have removed a row it just let in.
    bool rowAsPlanned(const CardPlan& card) {
        switch (card.bookWrite) {
            case CardPlan::BookWrite::None:
                return true;
            case CardPlan::BookWrite::Delete:
                return !cards_.read(card.uid).has_value();
            case CardPlan::BookWrite::Insert:
            case CardPlan::BookWrite::Update:
                return cards_.read(card.uid).has_value();
        }
        return true;
    }

    void leftOut(const CardPlan& card, const std::optional<store::AddressRecord>& before,
                 const CardWrite& written) {
        const std::string& name = card.bookWrite == CardPlan::BookWrite::Insert
                                      ? card.values[store::Field::Name]
                                      : (*before)[store::Field::Name];
        std::string message = "The card " + inQuotes(name.empty() ? card.uid : name);
        if (!card.state.file.empty())
            message += " (" + inQuotes(folder_.pathOf(card.state.file)) + ")";
        const char* doing = card.bookWrite == CardPlan::BookWrite::Insert   ? "added to"
                            : card.bookWrite == CardPlan::BookWrite::Update ? "changed in"
                                                                            : "deleted from";
        message += std::string(" was not ") + doing + " the book: ";
        if (written.outcome == CardWrite::Outcome::Refused) {
            message += "the book refused it (" + written.reason +
                       ").\nChange the card on the phone or in the book so that it keeps the "
                       "table's rules; its file is kept and the other cards are synced.";
        } else {
            message +=
                "a rule of the table \"Address\" (ON CONFLICT IGNORE or a trigger) dropped it "
                "without an error.\nChange the card or that rule; its file is kept and the "
                "other cards are synced.";
        }
        summary_.problems.push_back(std::move(message));
    }

    void recordState(const CardPlan& card) {
        if (card.stateWrite == CardPlan::StateWrite::Remove) {
            state_.remove(card.uid);
        } else if (card.stateWrite == CardPlan::StateWrite::Put) {
            CardState recorded = card.state;
            // A time in the future comes from another clock (a file server's,
            // a camera's); such a stamp is recorded once a second sync has
            // found the same content under it, or every sync would read it.
            const bool racy = recorded.stamp.modified > started_ - kRacyNanoseconds;
            const bool skewed = recorded.stamp.modified > started_ + kRacyNanoseconds;
            if (racy && !(skewed && card.sameContent)) recorded.stamp.modified = -1;
            state_.put(card.uid, recorded);
        }
    }

    BookFile& book_;
    const CardFolder& folder_;
    BookCards cards_;
    SyncState state_;
    SavepointStatements savepoints_;
    std::int64_t started_;
    Summary& summary_;
};

}  // namespace

void applyToFolder(Plan& plan, const CardFolder& folder, int killAfterFiles, Summary& summary) {
    const auto count = std::count_if(plan.cards.begin(), plan.cards.end(),
                                     [](const CardPlan& card) { return card.bytes.has_value(); });
    const bool oneByOne = count <= kMostFilesSyncedOneByOne;
    std::vector<std::string> temporary(plan.cards.size());
    std::vector<bool> failed(plan.cards.size(), false);
    for (std::size_t i = 0; i < plan.cards.size(); ++i) {
        if (!plan.cards[i].bytes) continue;
        try {
            temporary[i] = folder.writeTemporary(*plan.cards[i].bytes, oneByOne);
        } catch (const SyncError& error) {
            notSynced(plan.cards[i], error.what(), summary);
            failed[i] = true;
        }
    }
    if (!oneByOne) folder.flushFileSystem();
    int done = 0;
    for (std::size_t i = 0; i < plan.cards.size(); ++i) {
        auto& card = plan.cards[i];
        if (failed[i] || (temporary[i].empty() && !card.deleteFile)) continue;
        try {
            if (card.deleteFile) {
                folder.remove(card.fileName);
            } else {
                putInPlace(card, temporary[i], folder);
            }
        } catch (const SyncError& error) {
            notSynced(card, error.what(), summary);
            failed[i] = true;
            continue;
        }
        if (++done == killAfterFiles) std::raise(SIGKILL);
    }
    if (done > 0) folder.flush();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < plan.cards.size(); ++i) {
        if (failed[i]) continue;
        if (kept != i) plan.cards[kept] = std::move(plan.cards[i]);
        ++kept;
    }
    plan.cards.resize(kept);
}

void applyToBook(const Plan& plan, BookFile& book, const CardFolder& folder, std::int64_t started,
                 Summary& summary) {
    if (plan.cards.empty()) return;
    BookWriter writer(book, folder, started, summary);
    sqlite::Transaction transaction(book.transactions());
    std::vector<const CardPlan*> applied;
    for (const CardPlan& card : plan.cards) {
        if (writer.apply(card)) applied.push_back(&card);
    }
    transaction.commit();
    for (const CardPlan* card : applied) summary.count(card->counts);
}

}  // namespace cardsync
