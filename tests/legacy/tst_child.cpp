// The child process that every read of a Jet file runs in: its output comes
// back whole, a crash or a hang is told apart from an exit and never left
// running, and the child never outlives its parent.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "legacy/ChildProcess.h"
#include "legacy/RowStream.h"

namespace {

using legacy::ChildOutcome;
using legacy::runInChild;
using End = ChildOutcome::End;
using namespace std::chrono_literals;

void writeAll(int descriptor, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written <= 0) ::_exit(3);
        done += static_cast<std::size_t>(written);
    }
}

std::string pidText() { return std::to_string(::getpid()); }

// True once the process has ended, waiting at most `limit` for it.
bool ends(pid_t pid, std::chrono::milliseconds limit) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) return errno == ESRCH;
    pollfd ended{handle, POLLIN, 0};
    const bool done = ::poll(&ended, 1, static_cast<int>(limit.count())) == 1;
    ::close(handle);
    return done;
}

TEST(RunInChild, CollectsAllOutputAndTheExitStatus) {
    // More than a pipe holds, so that the parent must read while the child writes.
    const std::string big(1 << 20, 'x');
    const auto outcome = runInChild([&](int output) { writeAll(output, big); }, 10s);
    EXPECT_EQ(outcome.end, End::Exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, big);
}

// An abort, as the sanitizers leave it alone; they turn other crashes into
// an exit with status 1, which the reader equally takes as no report.
TEST(RunInChild, ACrashIsToldWithItsSignal) {
    const auto outcome = runInChild(
        [](int output) {
            writeAll(output, "partial");
            std::abort();
        },
        10s);
    EXPECT_EQ(outcome.end, End::Killed);
    EXPECT_EQ(outcome.status, SIGABRT);
    EXPECT_EQ(outcome.output, "partial");
}

TEST(RunInChild, AHangIsKilledAtTheLimitAndReaped) {
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = runInChild(
        [](int output) {
            writeAll(output, pidText());
            for (;;) ::pause();
        },
        300ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome.end, End::TimedOut);
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3s);
    const pid_t child = std::stoi(outcome.output);
    // Reaped: no such process is left, not even a zombie.
    EXPECT_NE(::waitpid(child, nullptr, WNOHANG), child);
    EXPECT_EQ(::kill(child, 0), -1);
}

// The reading child of a parent that is killed is killed too.
TEST(RunInChild, DiesWithItsParent) {
    int ends_[2];
    ASSERT_EQ(::pipe(ends_), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        ::close(ends_[0]);
        runInChild(
            [&](int) {
                writeAll(ends_[1], pidText() + "\n");
                for (;;) ::pause();
            },
            60s);
        ::_exit(0);
    }
    ::close(ends_[1]);
    std::string line;
    char c = 0;
    while (::read(ends_[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(ends_[0]);
    ASSERT_FALSE(line.empty());
    const pid_t child = std::stoi(line);

    ::kill(parent, SIGKILL);
    ::waitpid(parent, nullptr, 0);
    EXPECT_TRUE(ends(child, 5000ms));
}

// ---- The report the child sends -----------------------------------------------

using legacy::decodeReport;
using legacy::LegacyError;
using legacy::Row;
using legacy::RowWriter;

// What a RowWriter sends, as the parent receives it.
std::string sent(const std::function<void(RowWriter&)>& send) {
    return runInChild(
               [&](int output) {
                   RowWriter writer(output);
                   send(writer);
               },
               10s)
        .output;
}

TEST(Report, RowsNullsAndTheCountComeThrough) {
    const std::vector<Row> rows = {
        {std::string("a"), std::nullopt, std::string("")},
        {std::nullopt, std::string("line\r\nbreak"), std::string(100000, 'z')}};
    const std::string bytes = sent([&](RowWriter& writer) {
        for (const Row& row : rows) writer.row(row);
        writer.complete(2);
    });
    const auto report = decodeReport(bytes, 3);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->rows, rows);
    EXPECT_EQ(report->counted, 2u);
    EXPECT_FALSE(report->failure);

    // Cut anywhere, the report is not taken.
    for (std::size_t size = 0; size < bytes.size(); size += 997) {
        EXPECT_FALSE(decodeReport(std::string_view(bytes).substr(0, size), 3)) << size;
    }
}

TEST(Report, AFailureComesThrough) {
    const auto report = decodeReport(sent([](RowWriter& writer) {
                                         writer.row({std::string("first")});
                                         writer.failure(LegacyError::Kind::TableMissing,
                                                        "it has no table \"Address\"");
                                     }),
                                     1);
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->failure);
    EXPECT_EQ(report->failure->first, LegacyError::Kind::TableMissing);
    EXPECT_EQ(report->failure->second, "it has no table \"Address\"");
}

}  // namespace
