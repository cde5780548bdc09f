#pragma once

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
    // Files skipped and cards left out or left for the next sync, each a
    // complete message naming the card or the file.
    std::vector<std::string> problems;

    // Adds another summary's counts (not its problems).
    void count(const Summary& more);
};

}  // namespace cardsync
