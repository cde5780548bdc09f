/*
 * Implements cli::Progress. The constructor decides once whether the descriptor is a terminal and
 * sets the first moment a line may appear to now plus delay. advance drops calls before that
 * moment and afterwards passes on at most one per kInterval. show rebuilds the whole line,
 * starting with kClearLine, so each write overwrites the last. finish clears a shown line and
 * turns terminal_ off so later advance calls print nothing, and the destructor calls it again
 * without harm.
 */
#include "cli/Progress.h"

#include <algorithm>
#include <string_view>

namespace cli {
namespace {

// How often the line is rewritten once shown.
constexpr auto kInterval = std::chrono::milliseconds(200);
// Back to the start of the line, and clear it.
constexpr std::string_view kClearLine = "\r\033[K";

// Loops because write may take only part of the text. It stops without reporting when write
// returns zero or fails.
void writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

Progress::Progress(std::string label, std::uint64_t total, std::string unit, int descriptor,
                   std::chrono::milliseconds delay)
    : label_(std::move(label)),
      total_(total),
      unit_(std::move(unit)),
      descriptor_(descriptor),
      terminal_(::isatty(descriptor) == 1),
      next_(Clock::now() + delay) {}

Progress::~Progress() { finish(); }

void Progress::finish() {
    if (shown_) writeAll(descriptor_, kClearLine);
    shown_ = false;
    // With terminal_ off, any later advance returns at once, so no line can reappear after the
    // summary is printed.
    terminal_ = false;
}

void Progress::advance(std::uint64_t done) {
    if (!terminal_) return;
    const auto now = Clock::now();
    if (now < next_) return;
    next_ = now + kInterval;
    show(done);
}

// The lambda captures this, so this Progress must outlive the work that calls it. Each call also
// replaces total_ with the total the work reports.
book::Progress Progress::callback() {
    return [this](std::uint64_t done, std::uint64_t total) {
        total_ = total;
        advance(done);
    };
}

void Progress::show(std::uint64_t done) {
    std::string line(kClearLine);
    line += label_;
    line += ": ";
    if (total_ > 0) {
        // For example, done 420 and total 1000 give "42% (420 of 1000 cards)". min caps the
        // percentage at 100 when done passes the total. A total of 0 shows only the count.
        const double share = static_cast<double>(done) / static_cast<double>(total_);
        line += std::to_string(static_cast<unsigned>(std::min(share, 1.0) * 100));
        line += "% (" + std::to_string(done) + " of " + std::to_string(total_) + " " + unit_ + ")";
    } else {
        line += std::to_string(done) + " " + unit_;
    }
    writeAll(descriptor_, line);
    shown_ = true;
}

}  // namespace cli
