#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tools {

// How far a long piece of work has come, for a person watching a terminal:
// one line, such as
//   Making "/home/ann/Address.mdb": 42% (420000 of 1000000 cards)
// rewritten in place a few times a second, and cleared when the work ends.
// Shown only when `descriptor` (standard error by default) is a terminal, so
// that nothing reaches a file or a pipe, and only once the work has taken
// longer than `delay`, so that quick work shows nothing.
class Progress {
public:
    // Told of every advance: how many are done, and the total as known then
    // (0: not known). It may throw to stop the work; the exception leaves
    // advance().
    using Watch = std::function<void(std::uint64_t done, std::uint64_t total)>;

    Progress(std::string label, std::uint64_t total, std::string unit = "cards",
             int descriptor = STDERR_FILENO,
             std::chrono::milliseconds delay = std::chrono::seconds(1));
    // For a watcher other than a terminal, such as a window's progress
    // dialog: nothing is printed, and `watch` is told of every advance, from
    // the thread that does the work.
    explicit Progress(Watch watch);
    // Calls finish().
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` of the total are done. Cheap enough to call for every card.
    void advance(std::uint64_t done);
    // For work whose total becomes known only on the way (0: not known).
    void setTotal(std::uint64_t total) { total_ = total; }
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
    Watch watch_;
};

}  // namespace tools
