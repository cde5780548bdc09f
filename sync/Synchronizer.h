#pragma once

#include <filesystem>

#include "sync/Summary.h"

namespace cardsync {

struct SyncOptions {
    // For crash tests: the process kills itself (SIGKILL) once it has put
    // this many files in place or deleted them, before the book is written.
    // Negative: never.
    int killAfterFiles = -1;
};

// Syncs the address book `book` and the vdir `folder` both ways. The first
// sync of a pair merges the cards by UID; every later one carries over what
// changed on either side since the last: new, edited and deleted cards, field
// by field. The plan is made first (see Plan.h), from both sides, before
// anything is written; then files are written, each through a temporary file
// and a rename; then the book's changes and the new sync state are committed
// in one transaction, each card apart: a card the book's rules drop or refuse
// is named in the summary and left out, and the others are synced. Interrupted at any point, the
// next sync finds the files it wrote by their content and finishes the job. When nothing changed,
// no file is read and nothing is written. Throws SyncError when it cannot sync at all (the folder
// is missing, the book cannot be opened or written); a file it cannot read is named in the summary
// and skipped.
Summary syncBook(const std::filesystem::path& book, const std::filesystem::path& folder,
                 const SyncOptions& options = {});

}  // namespace cardsync
