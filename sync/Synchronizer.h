#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cardsync {

struct SideCounts {
    int added = 0;
    int changed = 0;
    int deleted = 0;
};

// What a sync did.
struct Summary {
    SideCounts book;    // cards added, changed, deleted in the book
    SideCounts folder;  // files added, changed, deleted in the folder
    // Fields changed on both sides to different values: the book's value
    // stayed, the folder's went to Other.
    int conflicts = 0;
    // Files skipped and cards left for the next sync, each a complete
    // message naming the file.
    std::vector<std::string> problems;
};

struct SyncOptions {
    // For crash tests: the process kills itself (SIGKILL) once it has put
    // this many files in place or deleted them, before the book is written.
    // Negative: never.
    int killAfterFiles = -1;
};

// Syncs the address book `book` and the vdir `folder` both ways. The first
// sync of a pair merges the cards by UID; every later one carries over what
// changed on either side since the last: new, edited and deleted cards, field
// by field. Files are written first, each through a temporary file and a
// rename; then the book's changes and the new sync state are committed in one
// transaction. Interrupted at any point, the next sync finds the files it
// wrote by their content and finishes the job. When nothing changed, no file
// is read and nothing is written. Throws SyncError when it cannot sync at all
// (the folder is missing, the book cannot be opened or written); a file it
// cannot read is named in the summary and skipped.
Summary syncBook(const std::filesystem::path& book, const std::filesystem::path& folder,
                 const SyncOptions& options = {});

}  // namespace cardsync
