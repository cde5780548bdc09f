#include "sync/Plan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "exchange/CardFile.h"
#include "exchange/ReadError.h"
#include "sync/Merge.h"
#include "sync/SyncError.h"

namespace cardsync {
namespace {

using exchange::CardFile;
using store::AddressRecord;

// The card as found in the folder.
struct FileSide {
    std::string name;
    FileStamp stamp;
    Side side = Side::Changed;
    std::optional<CardFile> card;  // when the file had to be read
    std::uint64_t contentHash = 0;
    bool newStamp = false;  // same content under a new stamp
};

std::string stemOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

class Planner {
public:
    Planner(TextMap<CardState> states, BookView& book, const FolderView& folder,
            std::string_view today)
        : states_(std::move(states)), book_(book), folder_(folder), today_(today) {}

    Plan make(const std::vector<FolderEntry>& entries) {
        std::unordered_map<std::string_view, std::size_t> entryByName;
        entryByName.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) entryByName.emplace(entries[i].name, i);
        std::vector<bool> claimed(entries.size(), false);
        book_.scan([&](std::string_view uid, const FieldHashes& hashes) {
            const auto known = states_.find(uid);
            if (known != states_.end() && known->second.fields == hashes) {
                const auto file = entryByName.find(known->second.file);
                if (file != entryByName.end() &&
                    entries[file->second].stamp == known->second.stamp) {
                    known->second.settled = true;
                    claimed[file->second] = true;
                    return;
                }
            }
            bookHashes_.emplace(std::string(uid), hashes);
        });
        std::vector<const FolderEntry*> unclaimed;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!claimed[i]) unclaimed.push_back(&entries[i]);
        }
        readFolder(unclaimed);
        // Every unsettled UID once: the book's, then the state's, then the
        // folder's.
        for (const auto& [uid, hashes] : bookHashes_) planCard(uid);
        for (const auto& [uid, state] : states_) {
            if (!state.settled && !bookHashes_.contains(uid)) planCard(uid);
        }
        for (const auto& [uid, file] : files_) {
            if (!bookHashes_.contains(uid) && !states_.contains(uid)) planCard(uid);
        }
        return std::move(plan_);
    }

private:
    // Known files whose stamp is unchanged are not read; the rest are read,
    // and parsed unless their content is what the state recorded.
    void readFolder(std::vector<const FolderEntry*>& entries) {
        std::unordered_map<std::string, std::string> uidOfKnownFile;
        for (const auto& [uid, state] : states_) {
            if (!state.settled) uidOfKnownFile.emplace(state.file, uid);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto* a, const auto* b) { return a->name < b->name; });
        for (const auto* listed : entries) {
            const auto& entry = *listed;
            const auto known = uidOfKnownFile.find(entry.name);
            const std::string knownUid = known == uidOfKnownFile.end() ? "" : known->second;
            const CardState* state = knownUid.empty() ? nullptr : &states_.at(knownUid);
            if (state && state->stamp == entry.stamp) {
                files_.emplace(knownUid, FileSide{entry.name, entry.stamp, Side::Unchanged,
                                                  std::nullopt, state->contentHash, false});
                continue;
            }
            std::string bytes;
            try {
                bytes = folder_.read(entry.name);
            } catch (const SyncError& error) {
                skipFile(entry.name, knownUid, error.what());
                continue;
            }
            const auto contentHash = hashText(bytes);
            if (state && state->contentHash == contentHash) {
                files_.emplace(knownUid, FileSide{entry.name, entry.stamp, Side::Unchanged,
                                                  std::nullopt, contentHash, true});
                continue;
            }
            std::optional<CardFile> card;
            try {
                card = exchange::readCardFile(bytes);
            } catch (const exchange::ReadError& error) {
                skipFile(entry.name, knownUid,
                         std::string(error.what()) +
                             ". Mend or remove the file; the other cards are synced.");
                continue;
            }
            const std::string uid = card->uid.empty() ? stemOf(entry.name) : card->uid;
            if (const auto settled = states_.find(uid);
                settled != states_.end() && settled->second.settled) {
                duplicate(entry.name, uid, settled->second.file);
                continue;
            }
            const auto [other, added] =
                files_.emplace(uid, FileSide{entry.name, entry.stamp, Side::Changed,
                                             std::move(card), contentHash, false});
            if (!added) duplicate(entry.name, uid, other->second.name);
        }
    }

    void duplicate(const std::string& name, const std::string& uid, const std::string& holder) {
        plan_.problems.push_back(inQuotes(folder_.pathOf(name)) + " holds the card " +
                                 inQuotes(uid) + ", as " + inQuotes(folder_.pathOf(holder)) +
                                 " does: skipped. Remove the duplicate file.");
    }

    void skipFile(const std::string& name, const std::string& knownUid, const std::string& why) {
        plan_.problems.push_back(inQuotes(folder_.pathOf(name)) + " skipped: " + why);
        // A card whose file cannot be read is neither deleted nor changed.
        if (!knownUid.empty()) skipped_.insert(knownUid);
    }

    void planCard(const std::string& uid) {
        const auto state = states_.find(uid);
        const bool known = state != states_.end();
        const auto inBook = bookHashes_.find(uid);
        const auto file = files_.find(uid);
        const Side bookSide = inBook == bookHashes_.end()                       ? Side::Absent
                              : known && inBook->second == state->second.fields ? Side::Unchanged
                                                                                : Side::Changed;
        const Side fileSide = file == files_.end() ? Side::Absent : file->second.side;
        const Step step = decide(known, bookSide, fileSide);
        if (skipped_.contains(uid) || (step == Step::Nothing && !file->second.newStamp)) return;
        CardPlan card;
        card.uid = uid;
        switch (step) {
            case Step::Nothing:
                card.state = state->second;
                card.sameContent = file->second.newStamp;
                recordFile(card, file->second.name, file->second.stamp, file->second.contentHash);
                break;
            case Step::Forget:
                card.stateWrite = CardPlan::StateWrite::Remove;
                break;
            case Step::DeleteFile:
                card.deleteFile = true;
                card.fileName = file->second.name;
                card.stateWrite = CardPlan::StateWrite::Remove;
                card.counts.folder.deleted = 1;
                break;
            case Step::DeleteFromBook:
                card.bookWrite = CardPlan::BookWrite::Delete;
                card.expected = inBook->second;
                card.stateWrite = CardPlan::StateWrite::Remove;
                card.counts.book.deleted = 1;
                break;
            case Step::CopyToFolder:
                if (!planNewFile(card, *book_.read(uid), inBook->second)) return;
                break;
            case Step::CopyToBook:
                card.bookWrite = CardPlan::BookWrite::Insert;
                card.values = file->second.card->fields;
                card.state.fields = hashFields(card.values);
                recordFile(card, file->second.name, file->second.stamp, file->second.contentHash);
                card.counts.book.added = 1;
                break;
            case Step::Merge:
                if (!planMerge(card, *book_.read(uid), inBook->second, file->second,
                               known ? std::optional(state->second.fields) : std::nullopt)) {
                    return;
                }
                break;
        }
        plan_.cards.push_back(std::move(card));
    }

    static void recordFile(CardPlan& card, const std::string& name, FileStamp stamp,
                           std::uint64_t contentHash) {
        card.stateWrite = CardPlan::StateWrite::Put;
        card.state.file = name;
        card.state.stamp = stamp;
        card.state.contentHash = contentHash;
    }

    // Reads a card file back, as the next sync will read it: its fields are
    // what both sides hold afterwards.
    std::optional<CardFile> readBack(const CardPlan& card, const std::string& bytes) {
        try {
            return exchange::readCardFile(bytes);
        } catch (const exchange::ReadError& error) {
            plan_.problems.push_back("The card " + inQuotes(card.uid) +
                                     " could not be written as a readable vCard (" + error.what() +
                                     "); it was left as it is.");
            return std::nullopt;
        }
    }

    // The book's values become what the written file gives, where the file
    // does not hold the book's value as written (see exchange::writtenAs):
    // text that nobody edited keeps its bytes. Returns the values both sides
    // then hold, as the book holds them.
    static AddressRecord updateBookTo(CardPlan& card, const AddressRecord& book,
                                      const FieldHashes& bookHashes, AddressRecord written) {
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            if (exchange::writtenAs(book.values[i], written.values[i])) {
                written.values[i] = book.values[i];
            } else {
                card.changed[i] = true;
            }
        }
        if (card.changed.none()) return written;
        card.values = written;
        card.bookWrite = CardPlan::BookWrite::Update;
        card.expected = bookHashes;
        card.counts.book.changed = 1;
        return written;
    }

    bool planNewFile(CardPlan& card, const AddressRecord& book, const FieldHashes& bookHashes) {
        std::string bytes = exchange::newCardFile(card.uid, book);
        const auto written = readBack(card, bytes);
        if (!written) return false;
        const auto values = updateBookTo(card, book, bookHashes, written->fields);
        card.fileName = fileNameFor(card.uid);
        card.newFile = true;
        card.state.fields = hashFields(values);
        recordFile(card, card.fileName, {}, hashText(bytes));
        card.bytes = std::move(bytes);
        card.counts.folder.added = 1;
        return true;
    }

    bool planMerge(CardPlan& card, const AddressRecord& book, const FieldHashes& bookHashes,
                   FileSide& file, const std::optional<FieldHashes>& base) {
        if (!file.card) {
            try {
                file.card = exchange::readCardFile(folder_.read(file.name));
            } catch (const std::exception& error) {
                skipFile(file.name, card.uid, error.what());
                return false;
            }
        }
        const auto merged = mergeFields(base, book, file.card->fields, today_);
        card.counts.conflicts = static_cast<int>(merged.conflicts.size());
        AddressRecord values = merged.values;
        recordFile(card, file.name, file.stamp, file.contentHash);
        bool fileChanges = false;
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            fileChanges =
                fileChanges || !exchange::writtenAs(values.values[i], file.card->fields.values[i]);
        }
        if (fileChanges) {
            std::string bytes = exchange::patchCardFile(*file.card, values);
            const auto written = readBack(card, bytes);
            if (!written) return false;
            values = written->fields;
            card.fileName = file.name;
            card.state.contentHash = hashText(bytes);
            card.bytes = std::move(bytes);
            card.counts.folder.changed = 1;
        }
        card.state.fields = hashFields(updateBookTo(card, book, bookHashes, values));
        return true;
    }

    TextMap<CardState> states_;
    BookView& book_;
    const FolderView& folder_;
    std::string today_;
    std::unordered_map<std::string, FieldHashes> bookHashes_;
    std::unordered_map<std::string, FileSide> files_;
    std::unordered_set<std::string> skipped_;
    Plan plan_;
};

}  // namespace

Plan makePlan(TextMap<CardState> states, BookView& book, const std::vector<FolderEntry>& entries,
              const FolderView& folder, std::string_view today) {
    return Planner(std::move(states), book, folder, today).make(entries);
}

}  // namespace cardsync
