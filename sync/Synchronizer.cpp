#include "sync/Synchronizer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "exchange/ReadError.h"
#include "store/AddressTable.h"
#include "sync/BookCards.h"
#include "sync/CardFile.h"
#include "sync/CardFolder.h"
#include "sync/Merge.h"
#include "sync/SyncBook.h"
#include "sync/SyncError.h"
#include "sync/SyncState.h"

namespace cardsync {
namespace {

using store::AddressRecord;

// A file changed this recently may change again within the same tick of the
// file system's clock without its stamp showing it; its state records no
// modification time, so that the next sync compares its content instead.
constexpr std::int64_t kRacyNanoseconds = 2'000'000'000;
constexpr int kMostNameTries = 100;
// More new files than this are made durable by one sync of the whole file
// system instead of one each.
constexpr long kMostFilesSyncedOneByOne = 64;

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The card as found in the folder.
struct FileSide {
    std::string name;
    FileStamp stamp;
    Side side = Side::Changed;
    std::optional<CardFile> card;  // when the file had to be read
    std::uint64_t contentHash = 0;
    bool newStamp = false;  // same content under a new stamp
};

// What one card needs, worked out before anything is written.
struct Plan {
    std::string uid;
    // The folder's side: new bytes for `fileName`, or its deletion.
    std::optional<std::string> bytes;
    std::string fileName;
    bool newFile = false;
    bool deleteFile = false;
    std::string temporary;
    // The book's side. `expected` holds the hashes the card had when read;
    // the write happens only if it still has them.
    enum class BookWrite { None, Insert, Update, Delete } bookWrite = BookWrite::None;
    AddressRecord values;
    store::ChangedFields changed;
    std::optional<FieldHashes> expected;
    // The pair's state afterwards.
    enum class StateWrite { None, Put, Remove } stateWrite = StateWrite::None;
    CardState state;
    // The file's content was found as recorded, under a new stamp.
    bool sameContent = false;
    // Counted when the plan is carried out.
    Summary counts;
    bool failed = false;
};

store::ChangedFields differences(const AddressRecord& a, const AddressRecord& b) {
    store::ChangedFields changed;
    for (std::size_t i = 0; i < store::kFieldCount; ++i) changed[i] = a.values[i] != b.values[i];
    return changed;
}

std::string stemOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

class Run {
public:
    Run(const std::filesystem::path& book, const std::filesystem::path& folder,
        const SyncOptions& options)
        : folder_(folder), book_(book), options_(options), started_(nowNanoseconds()) {}

    Summary run() {
        try {
            readBothSides();
        } catch (const sqlite::Failure& failed) {
            throw SyncError(book_.failure("reading", failed));
        }
        writeFiles();
        try {
            commitBook();
        } catch (const sqlite::Failure& failed) {
            throw SyncError(book_.failure("writing", failed));
        }
        return summary_;
    }

private:
    // A card unchanged on both sides since the last sync (the book's values
    // hash as recorded, its file has the recorded stamp) is settled here and
    // costs two look-ups; only the rest goes on to be planned.
    void readBothSides() {
        SyncState state(book_.connection(), folder_.path());
        states_ = state.load();
        auto entries = folder_.list();
        folder_.removeLeftovers();
        summary_.problems = folder_.skipped();
        std::unordered_map<std::string_view, std::size_t> entryByName;
        entryByName.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) entryByName.emplace(entries[i].name, i);
        std::vector<bool> claimed(entries.size(), false);
        BookCards cards(book_.connection());
        cards.scan([&](std::string_view uid, const FieldHashes& hashes) {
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
        for (const auto& [uid, hashes] : bookHashes_) plan(uid, cards);
        for (const auto& [uid, state] : states_) {
            if (!state.settled && !bookHashes_.contains(uid)) plan(uid, cards);
        }
        for (const auto& [uid, file] : files_) {
            if (!bookHashes_.contains(uid) && !states_.contains(uid)) plan(uid, cards);
        }
    }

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
            const CardState* state =
                known == uidOfKnownFile.end() ? nullptr : &states_.at(known->second);
            if (state && state->stamp == entry.stamp) {
                files_.emplace(known->second, FileSide{entry.name, entry.stamp, Side::Unchanged,
                                                       std::nullopt, state->contentHash, false});
                continue;
            }
            std::string bytes;
            try {
                bytes = folder_.read(entry.name);
            } catch (const SyncError& error) {
                skipFile(entry.name, known == uidOfKnownFile.end() ? "" : known->second,
                         error.what());
                continue;
            }
            const auto contentHash = hashText(bytes);
            if (state && state->contentHash == contentHash) {
                files_.emplace(known->second, FileSide{entry.name, entry.stamp, Side::Unchanged,
                                                       std::nullopt, contentHash, true});
                continue;
            }
            std::optional<CardFile> card;
            try {
                card = readCardFile(bytes);
            } catch (const exchange::ReadError& error) {
                skipFile(entry.name, known == uidOfKnownFile.end() ? "" : known->second,
                         std::string(error.what()) +
                             ". Mend or remove the file; the other cards are synced.");
                continue;
            }
            const std::string uid = card->uid.empty() ? stemOf(entry.name) : card->uid;
            if (const auto known = states_.find(uid);
                known != states_.end() && known->second.settled) {
                summary_.problems.push_back(inQuotes(folder_.pathOf(entry.name)) +
                                            " holds the card " + inQuotes(uid) + ", as " +
                                            inQuotes(folder_.pathOf(known->second.file)) +
                                            " does: skipped. Remove the duplicate file.");
                continue;
            }
            const auto [other, added] =
                files_.emplace(uid, FileSide{entry.name, entry.stamp, Side::Changed,
                                             std::move(card), contentHash, false});
            if (!added) {
                summary_.problems.push_back(inQuotes(folder_.pathOf(entry.name)) +
                                            " holds the card " + inQuotes(uid) + ", as " +
                                            inQuotes(folder_.pathOf(other->second.name)) +
                                            " does: skipped. Remove the duplicate file.");
            }
        }
    }

    void skipFile(const std::string& name, const std::string& knownUid, const std::string& why) {
        summary_.problems.push_back(inQuotes(folder_.pathOf(name)) + " skipped: " + why);
        // A card whose file cannot be read is neither deleted nor changed.
        if (!knownUid.empty()) skipped_.insert(knownUid);
    }

    void plan(const std::string& uid, BookCards& cards) {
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
        Plan plan;
        plan.uid = uid;
        switch (step) {
            case Step::Nothing:
                plan.state = state->second;
                plan.sameContent = file->second.newStamp;
                recordFile(plan, file->second.name, file->second.stamp, file->second.contentHash);
                break;
            case Step::Forget:
                plan.stateWrite = Plan::StateWrite::Remove;
                break;
            case Step::DeleteFile:
                plan.deleteFile = true;
                plan.fileName = file->second.name;
                plan.stateWrite = Plan::StateWrite::Remove;
                plan.counts.folder.deleted = 1;
                break;
            case Step::DeleteFromBook:
                plan.bookWrite = Plan::BookWrite::Delete;
                plan.expected = inBook->second;
                plan.stateWrite = Plan::StateWrite::Remove;
                plan.counts.book.deleted = 1;
                break;
            case Step::CopyToFolder:
                if (!planNewFile(plan, *cards.read(uid), inBook->second)) return;
                break;
            case Step::CopyToBook:
                plan.bookWrite = Plan::BookWrite::Insert;
                plan.values = file->second.card->fields;
                plan.state.fields = hashFields(plan.values);
                recordFile(plan, file->second.name, file->second.stamp, file->second.contentHash);
                plan.counts.book.added = 1;
                break;
            case Step::Merge:
                if (!planMerge(plan, *cards.read(uid), inBook->second, file->second,
                               known ? std::optional(state->second.fields) : std::nullopt)) {
                    return;
                }
                break;
        }
        plans_.push_back(std::move(plan));
    }

    void recordFile(Plan& plan, const std::string& name, FileStamp stamp,
                    std::uint64_t contentHash) {
        plan.stateWrite = Plan::StateWrite::Put;
        plan.state.file = name;
        plan.state.stamp = stamp;
        plan.state.contentHash = contentHash;
    }

    // Reads a card file back, as the next sync will read it: its fields are
    // what both sides hold afterwards.
    std::optional<CardFile> readBack(const Plan& plan, const std::string& bytes) {
        try {
            return readCardFile(bytes);
        } catch (const exchange::ReadError& error) {
            summary_.problems.push_back("The card " + inQuotes(plan.uid) +
                                        " could not be written as a readable vCard (" +
                                        error.what() + "); it was left as it is.");
            return std::nullopt;
        }
    }

    // The book's values become what the written file gives, where they differ.
    void updateBookTo(Plan& plan, const AddressRecord& book, const FieldHashes& bookHashes,
                      const AddressRecord& values) {
        plan.values = values;
        plan.changed = differences(book, values);
        if (plan.changed.none()) return;
        plan.bookWrite = Plan::BookWrite::Update;
        plan.expected = bookHashes;
        plan.counts.book.changed = 1;
    }

    bool planNewFile(Plan& plan, const AddressRecord& book, const FieldHashes& bookHashes) {
        std::string bytes = newCardFile(plan.uid, book);
        const auto written = readBack(plan, bytes);
        if (!written) return false;
        updateBookTo(plan, book, bookHashes, written->fields);
        plan.fileName = fileNameFor(plan.uid);
        plan.newFile = true;
        plan.state.fields = hashFields(written->fields);
        recordFile(plan, plan.fileName, {}, hashText(bytes));
        plan.bytes = std::move(bytes);
        plan.counts.folder.added = 1;
        return true;
    }

    bool planMerge(Plan& plan, const AddressRecord& book, const FieldHashes& bookHashes,
                   FileSide& file, const std::optional<FieldHashes>& base) {
        if (!file.card) {
            try {
                file.card = readCardFile(folder_.read(file.name));
            } catch (const std::exception& error) {
                skipFile(file.name, plan.uid, error.what());
                return false;
            }
        }
        const auto merged = mergeFields(base, book, file.card->fields,
                                        "the card file " + inQuotes(folder_.pathOf(file.name)));
        plan.counts.conflicts = static_cast<int>(merged.conflicts.size());
        AddressRecord values = merged.values;
        recordFile(plan, file.name, file.stamp, file.contentHash);
        if (values != file.card->fields) {
            std::string bytes = patchCardFile(*file.card, values);
            const auto written = readBack(plan, bytes);
            if (!written) return false;
            values = written->fields;
            plan.fileName = file.name;
            plan.state.contentHash = hashText(bytes);
            plan.bytes = std::move(bytes);
            plan.counts.folder.changed = 1;
        }
        updateBookTo(plan, book, bookHashes, values);
        plan.state.fields = hashFields(values);
        return true;
    }

    // Files first: all written under temporary names and made durable, then
    // renamed into place, the renames made durable before the book records
    // them.
    void writeFiles() {
        const auto count = std::count_if(plans_.begin(), plans_.end(),
                                         [](const Plan& plan) { return plan.bytes.has_value(); });
        const bool oneByOne = count <= kMostFilesSyncedOneByOne;
        for (auto& plan : plans_) {
            if (!plan.bytes) continue;
            try {
                plan.temporary = folder_.writeTemporary(*plan.bytes, oneByOne);
            } catch (const SyncError& error) {
                fail(plan, error.what());
            }
        }
        if (!oneByOne) folder_.flushFileSystem();
        int done = 0;
        for (auto& plan : plans_) {
            if (plan.failed || (plan.temporary.empty() && !plan.deleteFile)) continue;
            try {
                if (plan.deleteFile) {
                    folder_.remove(plan.fileName);
                } else {
                    putInPlace(plan);
                }
            } catch (const SyncError& error) {
                fail(plan, error.what());
                continue;
            }
            if (++done == options_.killAfterFiles) std::raise(SIGKILL);
        }
        if (done > 0) folder_.flush();
    }

    void putInPlace(Plan& plan) {
        if (!plan.newFile) {
            folder_.replace(plan.temporary, plan.fileName);
        } else {
            // Another file may hold the name the UID gives: the card then
            // takes the next free one.
            const std::string stem = stemOf(plan.fileName);
            int tries = 1;
            while (!folder_.place(plan.temporary, plan.fileName)) {
                if (++tries > kMostNameTries) {
                    folder_.remove(plan.temporary);
                    throw SyncError("No free file name for the card " + inQuotes(plan.uid) +
                                    " in the folder " + inQuotes(folder_.path()) +
                                    ".\nRemove the files named " + inQuotes(stem + "-*.vcf") + ".");
                }
                plan.fileName = stem + "-" + std::to_string(tries) + ".vcf";
            }
            plan.state.file = plan.fileName;
        }
        plan.state.stamp = folder_.stamp(plan.fileName);
    }

    void fail(Plan& plan, const std::string& why) {
        plan.failed = true;
        summary_.problems.push_back("The card " + inQuotes(plan.uid) +
                                    " was not synced this time: " + why);
    }

    void commitBook() {
        std::vector<Plan*> pending;
        for (auto& plan : plans_) {
            if (!plan.failed) pending.push_back(&plan);
        }
        if (pending.empty()) return;
        SyncState state(book_.connection(), folder_.path());
        BookCards cards(book_.connection());
        sqlite::Transaction transaction(book_.transactions());
        std::vector<const Plan*> applied;
        for (const Plan* plan : pending) {
            if (!stillAsRead(*plan, cards)) continue;
            applyToBook(*plan, cards);
            applyToState(*plan, state);
            applied.push_back(plan);
        }
        transaction.commit();
        for (const Plan* plan : applied) count(plan->counts);
    }

    // The window or another program may have changed the card since it was
    // read; the next sync then merges that change.
    bool stillAsRead(const Plan& plan, BookCards& cards) {
        if (plan.bookWrite == Plan::BookWrite::None) return true;
        const auto now = cards.read(plan.uid);
        const bool same = plan.bookWrite == Plan::BookWrite::Insert
                              ? !now.has_value()
                              : now.has_value() && hashFields(*now) == *plan.expected;
        if (!same) {
            summary_.problems.push_back("The card " + inQuotes(plan.uid) +
                                        " changed in the book during the sync; the next sync "
                                        "takes that change.");
        }
        return same;
    }

    void applyToBook(const Plan& plan, BookCards& cards) {
        switch (plan.bookWrite) {
            case Plan::BookWrite::None:
                break;
            case Plan::BookWrite::Insert:
                cards.insert(plan.uid, plan.values);
                break;
            case Plan::BookWrite::Update:
                cards.update(plan.uid, plan.values, plan.changed);
                break;
            case Plan::BookWrite::Delete:
                cards.remove(plan.uid);
                break;
        }
    }

    void applyToState(const Plan& plan, SyncState& state) {
        if (plan.stateWrite == Plan::StateWrite::Remove) {
            state.remove(plan.uid);
        } else if (plan.stateWrite == Plan::StateWrite::Put) {
            CardState recorded = plan.state;
            // A time in the future comes from another clock (a file server's,
            // a camera's); such a stamp is recorded once a second sync has
            // found the same content under it, or every sync would read it.
            const bool racy = recorded.stamp.modified > started_ - kRacyNanoseconds;
            const bool skewed = recorded.stamp.modified > started_ + kRacyNanoseconds;
            if (racy && !(skewed && plan.sameContent)) recorded.stamp.modified = -1;
            state.put(plan.uid, recorded);
        }
    }

    void count(const Summary& counts) {
        summary_.book.added += counts.book.added;
        summary_.book.changed += counts.book.changed;
        summary_.book.deleted += counts.book.deleted;
        summary_.folder.added += counts.folder.added;
        summary_.folder.changed += counts.folder.changed;
        summary_.folder.deleted += counts.folder.deleted;
        summary_.conflicts += counts.conflicts;
    }

    CardFolder folder_;
    SyncBook book_;
    SyncOptions options_;
    std::int64_t started_;
    TextMap<CardState> states_;
    std::unordered_map<std::string, FieldHashes> bookHashes_;
    std::unordered_map<std::string, FileSide> files_;
    std::unordered_set<std::string> skipped_;
    std::vector<Plan> plans_;
    Summary summary_;
};

}  // namespace

Summary syncBook(const std::filesystem::path& book, const std::filesystem::path& folder,
                 const SyncOptions& options) {
    return Run(book, folder, options).run();
}

}  // namespace cardsync
