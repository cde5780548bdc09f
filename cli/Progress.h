#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "book/Progress.h"

namespace cli {

// How far a long piece of work has come, for a person watching a terminal:
// one line, such as
//   Making "/home/ann/Address.mdb": 42% (420000 of 1000000 cards)
// rewritten in place a few times a second, and cleared when the work ends.
// Shown only when `descriptor` (standard error by default) is a terminal, so
// that nothing reaches a file or a pipe, and only once the work has taken
// longer than `delay`, so that quick work shows nothing.
class Progress {
public:
    Progress(std::string label, std::uint64_t total, std::string unit = "cards",
             int descriptor = STDERR_FILENO,
             std::chrono::milliseconds delay = std::chrono::seconds(1));
    // Calls finish().
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of the total are done. Cheap enough to call for every card.
    void advance(std::uint64_t done);
    // For work whose total becomes known only on the way (0: not known).
    void setTotal(std::uint64_t total) { total_ = total; }
    // The same as a callback for the work in book/, which tells the total
    // with each step. It refers to this object.
    book::Progress callback();
    // Clears the line, if one was shown, before anything else is printed.
    void finish();

private:
    using Clock = std::chrono::steady_clock;

    void show(std::uint64_t done);

    std::string label_;
    std::uint64_t total_;
    std::string unit_;
    int descriptor_;
    bool terminal_;
    Clock::time_point next_;
    bool shown_ = false;
};

}  // namespace cli
