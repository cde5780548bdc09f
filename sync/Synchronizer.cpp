/*
 * Runs one sync in three stages: read the state, the folder listing and the book's cards into a
 * plan; write the folder's files; then commit the book. SQLite failures while planning and while
 * writing the book become SyncErrors that say which of the two failed.
 */
#include "sync/Synchronizer.h"

#include <chrono>
#include <ctime>

#include "sync/Apply.h"
#include "sync/BookCards.h"
#include "sync/BookFile.h"
#include "sync/CardFolder.h"
#include "sync/Plan.h"
#include "sync/SyncError.h"
#include "sync/SyncState.h"

namespace cardsync {
namespace {

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The local date, as conflict lines in Other give it: 2026-12-13.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // Ten characters and the terminator fit in the 16-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace

Summary syncBook(const std::filesystem::path& book, const std::filesystem::path& folder,
                 const SyncOptions& options) {
    // Taken before either side is read, and handed to applyToBook.
    const std::int64_t started = nowNanoseconds();
    CardFolder cardFolder(folder);
    BookFile bookFile(book);
    Plan plan;
    std::vector<std::string> skipped;
    try {
        // The state is keyed by the folder's path as CardFolder reports it, so the same folder
        // must give the same text at every sync.
        auto states = SyncState(bookFile.connection(), cardFolder.path()).load();
        const auto entries = cardFolder.list();
        skipped = cardFolder.skipped();
        cardFolder.removeLeftovers();
        BookCards cards(bookFile.connection());
        plan = makePlan(std::move(states), cards, entries, cardFolder, today());
    } catch (const sqlite::Failure& failed) {
        throw SyncError(bookFile.failure("reading", failed));
    }
    Summary summary;
    summary.problems = std::move(skipped);
    summary.problems.insert(summary.problems.end(), plan.problems.begin(), plan.problems.end());
    // Folder writes come before the book's commit and lie outside the SQLite handler.
    applyToFolder(plan, cardFolder, options.killAfterFiles, summary);
    try {
        applyToBook(plan, bookFile, cardFolder, started, summary);
    } catch (const sqlite::Failure& failed) {
        throw SyncError(bookFile.failure("writing", failed));
    }
    return summary;
}

}  // namespace cardsync
