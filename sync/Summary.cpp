/*
 * Adds each book and folder count and the conflicts of another summary into this one; its problems
 * are not merged, so callers append those themselves.
 */
#include "sync/Summary.h"

namespace cardsync {

void Summary::count(const Summary& more) {
    book.added += more.book.added;
    book.changed += more.book.changed;
    book.deleted += more.book.deleted;
    folder.added += more.folder.added;
    folder.changed += more.folder.changed;
    folder.deleted += more.folder.deleted;
    conflicts += more.conflicts;
}

}  // namespace cardsync
