/*
 * Runs one sync between a book and a folder and turns the result into a report on standard output,
 * problems and failures on standard error, and an exit status. An environment variable can set the
 * killAfterFiles option.
 */
#include "tools/SyncCommand.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "sync/SyncError.h"
#include "sync/Synchronizer.h"

namespace tools {
namespace {

// For crash tests: kill the sync after it has written this many files.
constexpr const char* kKillAfterFilesVariable = "CORVELLO_SYNC_KILL_AFTER_FILES";

void printSide(const char* side, const cardsync::SideCounts& counts) {
    std::cout << "  " << side << counts.added << " added, " << counts.changed << " changed, "
              << counts.deleted << " deleted\n";
}

}  // namespace

int runSync(const SyncFolder& sync) {
    cardsync::SyncOptions options;
    if (const char* kill = std::getenv(kKillAfterFilesVariable))
        options.killAfterFiles = std::atoi(kill);
    try {
        const auto summary = cardsync::syncBook(sync.book, sync.folder, options);
        std::cout << "Synced \"" << sync.book.string() << "\" with \"" << sync.folder.string()
                  << "\":\n";
        printSide("cards in the book:   ", summary.book);
        printSide("files in the folder: ", summary.folder);
        std::cout << "  conflicts:           " << summary.conflicts;
        if (summary.conflicts > 0) {
            std::cout << " (fields edited on both sides: the book's value stayed; the folder's "
                         "is kept in Other)";
        }
        std::cout << '\n';
        for (const auto& problem : summary.problems)
            std::cerr << "corvello-db: " << problem << '\n';
        // A skipped file makes the status 1 even though the summary was printed.
        return summary.problems.empty() ? 0 : 1;
    } catch (const cardsync::SyncError& error) {
        // A SyncError's message is printed as it stands; other exceptions get the book and folder
        // added.
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: Cannot sync \"" << sync.book.string() << "\" with \""
                  << sync.folder.string() << "\": " << error.what() << ".\n";
    }
    return 1;
}

}  // namespace tools
