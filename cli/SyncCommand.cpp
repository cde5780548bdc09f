/*
 * Runs the "sync" command. parseSync accepts exactly two names, the book and the vdir folder, and
 * no options. run fills cardsync::SyncOptions, and only for crash tests may an environment
 * variable set killAfterFiles. It then calls cardsync::syncBook, prints the counts for each side
 * and the conflicts, and lists each problem on standard error. It returns kSucceeded only when the
 * summary holds no problems.
 */
#include "cli/SyncCommand.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "files/Message.h"
#include "sync/SyncError.h"
#include "sync/Synchronizer.h"

namespace cli {
namespace {

using files::inQuotes;

// For crash tests: kill the sync after it has written this many files.
constexpr const char* kKillAfterFilesVariable = "CORVELLO_SYNC_KILL_AFTER_FILES";

// The side labels are padded to one width, so the counts line up. For example, the output is "
// cards in the book:   2 added, 0 changed, 1 deleted".
void printSide(const char* side, const cardsync::SideCounts& counts) {
    std::cout << "  " << side << counts.added << " added, " << counts.changed << " changed, "
              << counts.deleted << " deleted\n";
}

// Syncs the book with the folder and prints what it did, or why it could
// not: 0 when everything synced, 1 when a file was skipped or the sync could
// not run.
int run(const Arguments& arguments) {
    const SyncArguments sync = parseSync(arguments);
    cardsync::SyncOptions options;
    // killAfterFiles is set from the variable's value with atoi, and only when the variable is
    // present.
    if (const char* kill = std::getenv(kKillAfterFilesVariable))
        options.killAfterFiles = std::atoi(kill);
    try {
        const auto summary = cardsync::syncBook(sync.book, sync.folder, options);
        std::cout << "Synced " << inQuotes(sync.book.string()) << " with "
                  << inQuotes(sync.folder.string()) << ":\n";
        printSide("cards in the book:   ", summary.book);
        printSide("files in the folder: ", summary.folder);
        std::cout << "  conflicts:           " << summary.conflicts;
        if (summary.conflicts > 0) {
            std::cout << " (fields edited on both sides: the book's value stayed; the folder's "
                         "is kept in Other)";
        }
        std::cout << '\n';
        // Problems are printed after the full summary, so the counts appear even when a file was
        // skipped. Any problem makes the result kFailed.
        for (const auto& problem : summary.problems)
            std::cerr << "corvello-db: " << problem << '\n';
        return summary.problems.empty() ? kSucceeded : kFailed;
    } catch (const cardsync::SyncError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: Cannot sync " << inQuotes(sync.book.string()) << " with "
                  << inQuotes(sync.folder.string()) << ": " << error.what() << ".\n";
    }
    return kFailed;
}

}  // namespace

SyncArguments parseSync(const Arguments& arguments) {
    Arguments names;
    for (const std::string_view argument : arguments) {
        // Every argument starting with "-", including a lone "-", is refused, since sync has no
        // options and no "--".
        if (argument.starts_with("-")) throw UsageError("unknown option " + inQuotes(argument));
        if (argument.empty()) throw UsageError("a file or folder name is empty");
        names.push_back(argument);
    }
    // Exactly two names are allowed. For example, "sync Address.mdb" or "sync A.mdb f1 f2" both
    // throw a UsageError.
    checkCount(names, {2, 2,
                       "sync needs the address book and the vdir folder, e.g. "
                       "corvello-db sync Address.mdb ~/.contacts/default",
                       "sync takes the address book and one vdir folder;"});
    return {names[0], names[1]};
}

const Command kSync{
    "sync",
    "sync BOOK FOLDER",
    R"(  sync BOOK FOLDER
                 Sync the address book BOOK both ways with FOLDER, a vdir (one
                 vCard file per card) that vdirsyncer keeps in step with a
                 CardDAV server, and tell what changed on each side. Cards
                 added, edited or deleted on either side since the last sync
                 of the same pair are carried over; a field edited on both
                 sides keeps the book's value, and the folder's goes to Other.
)",
    "",
    run,
};

}  // namespace cli
