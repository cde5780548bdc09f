// corvello-db create, run as the real program: what each command line does
// (exit status and message), never over an existing file, and no file left
// behind when a signal ends it while it writes.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <thread>

#include "tests/cli/Program.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace toolstest;
namespace fs = std::filesystem;

// Exit statuses: 1 when the work fails, 2 for a wrong command line.
constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

// A test's folder, and in it the folder that corvello-db works in.
class Folders {
public:
    // books is a subfolder so that Program's .out and .err files, written beside it in the test's
    // root folder, never show up in names(books).
    Folders() : books_(root_.path() / "books") { fs::create_directory(books_); }
    const fs::path& books() const { return books_; }

private:
    testsupport::TempFolder root_;
    fs::path books_;
};

// Keeps only letters and digits for a gtest name: "two files" becomes "twofiles".
std::string testName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
}

// name gives the gtest name through testName; status is the expected exit status.
struct Case {
    std::string name;
    std::vector<std::string> arguments;
    int status;
    std::string message;            // a part of standard output (status 0) or error
    std::vector<std::string> made;  // the folder's names afterwards
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, ExitStatusMessageAndFiles) {
    const Case& c = GetParam();
    Folders folders;
    const Ended ended = run(c.arguments, folders.books());
    // A program ended by a signal fails here, before its exit status is read.
    ASSERT_TRUE(WIFEXITED(ended.status)) << ended.status;
    EXPECT_EQ(WEXITSTATUS(ended.status), c.status) << ended.out << ended.err;
    // The message is looked for in stdout on success and in stderr otherwise, and a failure must
    // print nothing to stdout.
    const std::string& told = c.status == 0 ? ended.out : ended.err;
    EXPECT_NE(told.find(c.message), std::string::npos) << told;
    if (c.status != 0) {
        EXPECT_EQ(ended.out, "");
    }
    EXPECT_EQ(names(folders.books()), c.made);
}

// A name of NAME_MAX bytes, the longest a single file name may be; the last case adds one byte to
// it.
const std::string kLongest(NAME_MAX, 'n');

// A wrong command line gives 2 and leaves the folder empty, and a file that cannot be made gives
// 1. Paths in the messages end in /books, the working folder.
INSTANTIATE_TEST_SUITE_P(
    Create, CommandLine,
    testing::Values(
        Case{"default name", {"create"}, 0, "Made the empty address book \"", {"Address.mdb"}},
        Case{"file and samples",
             {"create", "x.mdb", "--sample", "3"},
             0,
             "/books/x.mdb\" with 3 sample cards.",
             {"x.mdb"}},
        Case{"sample with equals sign first",
             {"create", "--sample=1", "x.mdb"},
             0,
             "with 1 sample card.",
             {"x.mdb"}},
        Case{"no samples", {"create", "x.mdb", "--sample", "0"}, 0, "empty", {"x.mdb"}},
        Case{"name of 255 bytes", {"create", kLongest}, 0, "Made the empty", {kLongest}},
        Case{"help", {"create", "--help"}, 0, "Usage: corvello-db create", {}},
        Case{"sample without a number",
             {"create", "--sample"},
             kWrongUsage,
             "corvello-db: --sample needs the number of cards",
             {}},
        Case{"negative sample",
             {"create", "--sample", "-1"},
             kWrongUsage,
             "--sample takes a whole number of cards from 0 up, not \"-1\"",
             {}},
        Case{"sample not a number", {"create", "--sample=12x"}, kWrongUsage, "not \"12x\"", {}},
        Case{"sample beyond any number",
             {"create", "--sample", "99999999999999999999999"},
             kWrongUsage,
             "is too many cards",
             {}},
        Case{"sample twice",
             {"create", "--sample", "1", "--sample", "2"},
             kWrongUsage,
             "--sample is given twice",
             {}},
        Case{"two files",
             {"create", "a.mdb", "b.mdb"},
             kWrongUsage,
             "create makes one file at a time",
             {}},
        Case{"empty name", {"create", ""}, kWrongUsage, "the file name is empty", {}},
        Case{
            "unknown option", {"create", "--force"}, kWrongUsage, "unknown option \"--force\"", {}},
        Case{"unknown command", {"make"}, kWrongUsage, "unknown command \"make\"", {}},
        Case{"no command", {}, kWrongUsage, "Usage:", {}},
        Case{"folder missing",
             {"create", "missing/x.mdb"},
             kFailed,
             "/books/missing\" does not exist",
             {}},
        Case{"a folder", {"create", "."}, kFailed, "this names a folder, not a file", {}},
        Case{"name too long",
             {"create", kLongest + "n"},
             kFailed,
             "the name is longer than 255 bytes",
             {}}),
    [](const auto& info) { return testName(info.param.name); });

// A mistyped count would fill the disk for many minutes before failing:
// refused at once, saying how much room it needs and how much there is.
TEST(Create, RefusesABookTheDiskCannotHold) {
    // The count is far beyond what the disk holds, so the check on free room must come before any
    // writing: the run must end within 2 seconds, and wait kills it after 5.
    Folders folders;
    const auto start = std::chrono::steady_clock::now();
    const Ended ended = Program({"create", "--sample", "99999999999"}, folders.books())
                            .wait(std::chrono::seconds(5));
    // When wait's limit kills the program, it ends by signal, so this assertion fails rather than
    // a meaningless exit status being read.
    ASSERT_TRUE(WIFEXITED(ended.status)) << "still running after 5 seconds";
    EXPECT_EQ(WEXITSTATUS(ended.status), kFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(ended.err.find("Address.mdb\": 99999999999 cards need about 31.0 TB, but the "
                             "folder's disk has only "),
              std::string::npos)
        << ended.err;
    EXPECT_NE(ended.err.find(" free.\nFree some space on the disk, or make fewer cards."),
              std::string::npos)
        << ended.err;
    EXPECT_EQ(names(folders.books()), std::vector<std::string>{});
}

// On a terminal, work that takes more than a second shows how far it is.
TEST(Create, ShowsProgressOnATerminal) {
    Folders folders;
    int screen = -1;
    // forkpty gives the child a pseudo-terminal as its standard streams, so the program sees a
    // terminal; screen is the parent's end, from which the output is read.
    const pid_t pid = ::forkpty(&screen, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child runs in books; if chdir or execl fails, it exits with 127.
        if (::chdir(folders.books().c_str()) == 0) {
            ::execl(CORVELLO_DB, CORVELLO_DB, "create", "big.mdb", "--sample", "3000000", nullptr);
        }
        ::_exit(127);
    }
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads for up to 20 seconds, polling 100 ms at a time, until a percentage followed by " ("
    // appears; a read that returns 0 or an error ends the loop.
    while (shown.find("% (") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{screen, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t got = ::read(screen, buffer, sizeof buffer);
        if (got <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    ::kill(pid, SIGTERM);
    // After the SIGTERM above, the child is reaped before the folder is checked, so it has
    // finished ending.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(screen);
    // Each progress line starts with a carriage return and the erase-line escape, so it overwrites
    // the one before.
    EXPECT_NE(shown.find("\r\033[KMaking \"big.mdb\": "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 3000000 cards)"), std::string::npos) << shown;
    // The SIGTERM left no unfinished big.mdb behind.
    EXPECT_EQ(names(folders.books()), std::vector<std::string>{});
}

// ---- Never over an existing file ------------------------------------------

struct Existing {
    // name gives the gtest name; make puts something at the book's path before the run.
    std::string name;
    std::function<void(const fs::path&)> make;
};

void PrintTo(const Existing& existing, std::ostream* out) { *out << existing.name; }

class NeverOverwrites : public testing::TestWithParam<Existing> {};

TEST_P(NeverOverwrites, LeavesTheFolderAsItWas) {
    Folders folders;
    const fs::path book = folders.books() / "Address.mdb";
    GetParam().make(book);
    const auto before = names(folders.books());
    // symlink_status does not follow links, so the dangling link is seen as a link; the size is
    // kept only for a regular file.
    const auto status = fs::symlink_status(book).type();
    const auto size = status == fs::file_type::regular ? fs::file_size(book) : 0;

    // create with no file name uses Address.mdb, as the "default name" case shows.
    const Ended ended = run({"create", "--sample", "5"}, folders.books());
    EXPECT_EQ(WEXITSTATUS(ended.status), kFailed) << ended.err;
    EXPECT_NE(ended.err.find("Address.mdb\": a file of that name already exists"),
              std::string::npos)
        << ended.err;
    EXPECT_NE(ended.err.find("never overwrites a file"), std::string::npos) << ended.err;
    // The folder's names, the kind of thing at the path, and a regular file's size must all be as
    // before.
    EXPECT_EQ(names(folders.books()), before);
    EXPECT_EQ(fs::symlink_status(book).type(), status);
    if (status == fs::file_type::regular) {
        EXPECT_EQ(fs::file_size(book), size);
    }
}

// A file with text, an empty file, a folder and a link to nothing each count as an existing file.
INSTANTIATE_TEST_SUITE_P(
    Create, NeverOverwrites,
    testing::Values(
        Existing{"file", [](const fs::path& book) { std::ofstream(book) << "someone"; }},
        Existing{"empty file", [](const fs::path& book) { std::ofstream{book}; }},
        Existing{"folder", [](const fs::path& book) { fs::create_directory(book); }},
        Existing{"dangling link",
                 [](const fs::path& book) { fs::create_symlink("nowhere.mdb", book); }}),
    [](const auto& info) { return testName(info.param.name); });

// ---- Ended by a signal while writing ---------------------------------------

class EndedBySignal : public testing::TestWithParam<int> {};

// Millions of cards take seconds to write; the signal comes once the
// unfinished file is there.
TEST_P(EndedBySignal, LeavesNoFileBehind) {
    const int signal = GetParam();
    Folders folders;
    Program program({"create", "big.mdb", "--sample", "5000000"}, folders.books());
    // Polls every 5 ms, for up to 10 seconds, until the unfinished file appears, then waits 100 ms
    // more so that writing is under way when the signal comes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (names(folders.books()).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Exactly one name: the unfinished file.
    ASSERT_EQ(names(folders.books()).size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(program.pid(), signal);

    const Ended ended = program.wait();
    // The program must end by that very signal rather than exit, and must leave no file.
    ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.status << ended.err;
    EXPECT_EQ(WTERMSIG(ended.status), signal);
    EXPECT_EQ(names(folders.books()), std::vector<std::string>{});
}

// sigabbrev_np gives the name without "SIG", such as "INT", so the tests are named by signal.
INSTANTIATE_TEST_SUITE_P(Create, EndedBySignal,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                                         SIGPIPE, SIGALRM),
                         [](const auto& info) { return testName(sigabbrev_np(info.param)); });

}  // namespace
