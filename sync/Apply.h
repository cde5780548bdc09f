#pragma once

#include <cstdint>

#include "sync/BookFile.h"
#include "sync/CardFolder.h"
#include "sync/Plan.h"
#include "sync/Summary.h"

// Carrying out a plan: the folder's side first, then the book's.
namespace cardsync {

// Writes the plan's files: all under temporary names and made durable, then
// renamed into place (a new file under the next free name when its own is
// taken) or deleted, the renames made durable before the book records them. A
// card whose file cannot be written is named in `summary` and dropped from
// the plan. With `killAfterFiles` >= 0, the process kills itself once it has
// put that many files in place or deleted them (for crash tests).
void applyToFolder(Plan& plan, const CardFolder& folder, int killAfterFiles, Summary& summary);

// Writes the plan's cards and the pair's new state into the book, in one
// transaction, each card in a savepoint of its own: a card changed in the
// book since it was read is left for the next sync; a card the table's rules
// drop or refuse is named in `summary` and left out, its state not recorded
// (so that its file is kept and the next sync tries again); the others are
// counted in `summary`. File stamps younger than two seconds before `started`
// (nanoseconds since the epoch) are not recorded, so that the next sync
// compares those files by content. Throws sqlite::Failure.
void applyToBook(const Plan& plan, BookFile& book, const CardFolder& folder, std::int64_t started,
                 Summary& summary);

}  // namespace cardsync
