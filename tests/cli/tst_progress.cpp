// The progress line: on a terminal only, only for work that takes a while,
// and gone when the work ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "cli/Progress.h"

namespace {

using namespace std::chrono_literals;

// A pseudo-terminal: what is written to `terminal` can be read from `screen`.
class Terminal {
public:
    // Openpty opens both ends of the pseudo-terminal. The screen end is made non-blocking so that
    // shown() returns once nothing more is waiting instead of hanging.
    Terminal() {
        if (::openpty(&screen_, &terminal_, nullptr, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        ::fcntl(screen_, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        ::close(screen_);
        ::close(terminal_);
    }
    int terminal() const { return terminal_; }
    // Drains everything written so far. Each call consumes what it reads, so the next call sees
    // only output written after it.
    std::string shown() const {
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(screen_, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int screen_ = -1;
    int terminal_ = -1;
};

// The last constructor argument is the delay before anything is drawn, and 0ms draws at once. 420
// of 1000 gives the 42% expected here.
TEST(Progress, OnATerminalShowsHowFarAndClearsAtTheEnd) {
    Terminal terminal;
    {
        cli::Progress progress("Making \"x.mdb\"", 1000, "cards", terminal.terminal(), 0ms);
        progress.advance(420);
        EXPECT_EQ(terminal.shown(), "\r\033[KMaking \"x.mdb\": 42% (420 of 1000 cards)");
        // A few times a second at most.
        progress.advance(430);
        EXPECT_EQ(terminal.shown(), "");
        // Finish clears the line itself, so destroying the object afterwards writes nothing more.
        progress.finish();
        EXPECT_EQ(terminal.shown(), "\r\033[K");
    }
    EXPECT_EQ(terminal.shown(), "");
}

// Without a call to finish, the destructor clears the line that was drawn.
TEST(Progress, ClearsTheLineWhenGone) {
    Terminal terminal;
    {
        cli::Progress progress("Making", 10, "cards", terminal.terminal(), 0ms);
        progress.advance(5);
        EXPECT_EQ(terminal.shown(), "\r\033[KMaking: 50% (5 of 10 cards)");
    }
    EXPECT_EQ(terminal.shown(), "\r\033[K");
}

// A total of 0 means the total is unknown, so only the count and unit are drawn, with no
// percentage.
TEST(Progress, WithoutATotalCounts) {
    Terminal terminal;
    cli::Progress progress("Reading", 0, "cards", terminal.terminal(), 0ms);
    progress.advance(17);
    EXPECT_EQ(terminal.shown(), "\r\033[KReading: 17 cards");
}

// With a one-second delay and all the work done at once, not even the final count is drawn, so
// there is nothing to clear either.
TEST(Progress, NothingForQuickWork) {
    Terminal terminal;
    {
        cli::Progress progress("Making", 10, "cards", terminal.terminal(), 1s);
        for (std::uint64_t done = 0; done <= 10; ++done) progress.advance(done);
    }
    EXPECT_EQ(terminal.shown(), "");
}

// A pipe is not a terminal, so nothing is written. The non-blocking read end then fails with -1
// instead of waiting.
TEST(Progress, NothingIntoAPipe) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    {
        cli::Progress progress("Making", 10, "cards", ends[1], 0ms);
        progress.advance(5);
    }
    char byte;
    EXPECT_EQ(::read(ends[0], &byte, 1), -1);
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
