// A program killed at any moment while it saves: a child process saves edits
// and new cards in a loop and reports each save once it returned; it is
// killed with SIGKILL at a random moment. Every reopening then finds a sound
// file that holds every reported save, and the store carries on from it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

#include "store/DataSource.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
using store::DataSource;
using store::Field;

constexpr int kTrials = 60;

// The child: saves number first, first + 1, ... on the first card, and every
// third one as a new card, writing "u k" or "n k" to the pipe after save k.
[[noreturn]] void saveUntilKilled(const std::filesystem::path& book, int first, int report) {
    try {
        DataSource data;
        data.open(book);
        auto& recordset = data.Recordset();
        for (int k = first;; ++k) {
            const std::string number = std::to_string(k);
            const bool added = k % 3 == 0;
            if (added) {
                recordset.AddNew();
                recordset.SetField(Field::Name, "added " + number);
                recordset.SetField(Field::Other, "added " + number);
            } else {
                recordset.SetField(Field::Name, "saved " + number);
                recordset.SetField(Field::Other, "saved " + number);
            }
            recordset.Update();
            const std::string line = (added ? "n " : "u ") + number + "\n";
            if (::write(report, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                ::_exit(3);
            }
            if (added) recordset.MoveFirst();
        }
    } catch (const std::exception& error) {
        std::cerr << "child: " << error.what() << "\n";
    }
    ::_exit(2);
}

struct Trial {
    std::vector<int> updates;
    std::vector<int> additions;
};

// Counts the complete lines read so far.
std::size_t lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Runs one child, lets it report `saves` saves, then kills it `delay` later,
// wherever it is; returns what it reported.
Trial runAndKill(const std::filesystem::path& book, int first, std::size_t saves,
                 std::chrono::microseconds delay) {
    int pipe[2];
    if (::pipe(pipe) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        ::close(pipe[0]);
        saveUntilKilled(book, first, pipe[1]);
    }
    ::close(pipe[1]);
    std::string reports;
    char buffer[4096];
    using Clock = std::chrono::steady_clock;
    // A generous bound, should the child stop reporting.
    auto deadline = Clock::now() + std::chrono::seconds(20);
    bool counting = true;
    bool childEnded = false;
    for (;;) {
        if (counting && lines(reports) >= saves) {
            counting = false;
            deadline = Clock::now() + delay;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd readable{pipe[0], POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got <= 0) {
            childEnded = true;
            break;
        }
        reports.append(buffer, static_cast<std::size_t>(got));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        reports.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    EXPECT_FALSE(childEnded) << "the child stopped saving by itself";
    EXPECT_FALSE(counting) << "the child reported no more saves";

    Trial trial;
    std::istringstream lines(reports);
    std::string kind;
    int number = 0;
    while (lines >> kind >> number)
        (kind == "n" ? trial.additions : trial.updates).push_back(number);
    return trial;
}

int numberIn(const std::string& value, const std::string& prefix) {
    if (value.rfind(prefix, 0) != 0) return -1;
    return std::stoi(value.substr(prefix.size()));
}

TEST(CrashSafety, EveryReportedSaveSurvivesSigkill) {
    TempFolder folder;
    const auto book = folder.path() / "Address.mdb";
    makeBook(book, cards(3));
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> saves(0, 12);
    std::uniform_int_distribution<int> delay(0, 3000);
    std::set<int> reportedAdditions;
    int lastUpdate = -1;
    int savesReported = 0;
    int midSave = 0;

    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const auto reported = runAndKill(book, trial * 100000, saves(random),
                                         std::chrono::microseconds(delay(random)));
        savesReported += static_cast<int>(reported.updates.size() + reported.additions.size());
        reportedAdditions.insert(reported.additions.begin(), reported.additions.end());
        if (!reported.updates.empty()) lastUpdate = reported.updates.back();
        // A journal left behind means the kill came in the middle of a save.
        if (std::filesystem::exists(book.string() + "-journal")) ++midSave;

        SqlFile file(book);
        ASSERT_EQ(file.value("PRAGMA integrity_check"), "ok");
        const auto rows = file.rows();
        // The first card holds the last reported update, or one after it
        // that was committed but not yet reported; both columns from the
        // same save.
        const auto& first = rows.at(0);
        if (lastUpdate >= 0) {
            const int stored = numberIn(first[Field::Name], "saved ");
            EXPECT_GE(stored, lastUpdate) << first[Field::Name];
            EXPECT_EQ(first[Field::Other], first[Field::Name]);
        }
        std::set<int> added;
        for (std::size_t i = 3; i < rows.size(); ++i) {
            const int number = numberIn(rows[i][Field::Name], "added ");
            EXPECT_EQ(rows[i][Field::Other], rows[i][Field::Name]);
            EXPECT_TRUE(added.insert(number).second) << "added twice: " << number;
        }
        for (const int number : reportedAdditions) {
            EXPECT_EQ(added.count(number), 1u) << "reported new card lost: " << number;
        }
        EXPECT_LE(added.size(), reportedAdditions.size() + trial + 1);

        // The store itself opens the file again and walks all of it.
        DataSource data;
        ASSERT_NO_THROW(data.open(book));
        std::size_t seen = 1;
        for (data.Recordset().MoveNext(); !data.Recordset().EOF_(); data.Recordset().MoveNext()) {
            ++seen;
        }
        EXPECT_EQ(seen, rows.size());
    }
    std::cout << "[ figures  ] crash trials: " << kTrials << ", saves reported: " << savesReported
              << ", killed in the middle of a save: " << midSave << "\n";
}

}  // namespace
