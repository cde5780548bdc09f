// corvello-db create, run as the real program: what each command line does
// (exit status and message), never over an existing file, and no file left
// behind when a signal ends it while it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <thread>

#include "tests/store/TempFolder.h"
#include "tests/tools/Program.h"

namespace {

using namespace toolstest;
namespace fs = std::filesystem;

// Exit statuses the program is expected to use: 1 when a command could not do its work and 2 when
// the command line is wrong. The cases below write 0 for success.
constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

// A test's folder, and in it the folder that corvello-db works in.
class Folders {
public:
    // root_ is declared before books_, so the language constructs it first and its path is ready
    // when books_ is formed from it. The books folder is made at once, so every run starts in an
    // empty folder of its own.
    Folders() : books_(root_.path() / "books") { fs::create_directory(books_); }
    const fs::path& books() const { return books_; }

private:
    storetest::TempFolder root_;
    fs::path books_;
};

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// is dropped; "name of 255 bytes" becomes "nameof255bytes". The cast to unsigned char keeps
// std::isalnum defined for bytes above 127.
std::string testName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
}

struct Case {
    std::string name;
    std::vector<std::string> arguments;
    // The expected exit status. A case with 0 looks for its message on standard output; any other
    // status looks on standard error.
    int status;
    std::string message;            // a part of standard output (status 0) or error
    // Compared as a whole with what names() returns for the folder after the run, so both the set
    // and the order of names must match.
    std::vector<std::string> made;  // the folder's names afterwards
};

// Lets gtest print a parameter by its name rather than as raw bytes when a case fails.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CommandLine : public testing::TestWithParam<Case> {};

// The program must end by exiting, not by a signal. The message only has to appear somewhere in
// the chosen stream, and a failing run must leave standard output empty.
TEST_P(CommandLine, ExitStatusMessageAndFiles) {
    const Case& c = GetParam();
    Folders folders;
    const Ended ended = run(c.arguments, folders.books());
    ASSERT_TRUE(WIFEXITED(ended.status)) << ended.status;
    EXPECT_EQ(WEXITSTATUS(ended.status), c.status) << ended.out << ended.err;
    const std::string& told = c.status == 0 ? ended.out : ended.err;
    EXPECT_NE(told.find(c.message), std::string::npos) << told;
    if (c.status != 0) {
        EXPECT_EQ(ended.out, "");
    }
    EXPECT_EQ(names(folders.books()), c.made);
}

// NAME_MAX bytes of 'n'. The cases expect this to be 255, the longest single file name allowed;
// kLongest + "n" is one byte over.
const std::string kLongest(NAME_MAX, 'n');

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

// ---- Never over an existing file ------------------------------------------

struct Existing {
    // Labels the case in test names and in failure output.
    std::string name;
    // Puts something at the book's path before create runs, so the default name is already taken.
    std::function<void(const fs::path&)> make;
};

void PrintTo(const Existing& existing, std::ostream* out) { *out << existing.name; }

class NeverOverwrites : public testing::TestWithParam<Existing> {};

// Takes a snapshot of the folder's names, then the kind of entry at the book's path and, for a
// regular file only, its size. It then runs create with the default name, expects status 1 with
// both messages, and checks that the snapshot is unchanged.
TEST_P(NeverOverwrites, LeavesTheFolderAsItWas) {
    Folders folders;
    const fs::path book = folders.books() / "Address.mdb";
    GetParam().make(book);
    const auto before = names(folders.books());
    // symlink_status does not follow links, so a dangling link reads as a symlink rather than as
    // nothing being there.
    const auto status = fs::symlink_status(book).type();
    // file_size throws for a folder or a dangling link, so the size is taken only for a regular
    // file.
    const auto size = status == fs::file_type::regular ? fs::file_size(book) : 0;

    const Ended ended = run({"create", "--sample", "5"}, folders.books());
    EXPECT_EQ(WEXITSTATUS(ended.status), kFailed) << ended.err;
    EXPECT_NE(ended.err.find("Address.mdb\": a file of that name already exists"),
              std::string::npos)
        << ended.err;
    EXPECT_NE(ended.err.find("never overwrites a file"), std::string::npos) << ended.err;
    EXPECT_EQ(names(folders.books()), before);
    EXPECT_EQ(fs::symlink_status(book).type(), status);
    if (status == fs::file_type::regular) {
        EXPECT_EQ(fs::file_size(book), size);
    }
}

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
    // Program starts the child without waiting for it. The loop polls every 5 ms, for up to 10 s,
    // until the unfinished file appears. A further 100 ms lets the writing get under way before
    // the signal is sent.
    const int signal = GetParam();
    Folders folders;
    Program program({"create", "big.mdb", "--sample", "5000000"}, folders.books());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (names(folders.books()).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Exactly one name must be in the folder, whatever that name is; if none appeared before the
    // deadline, the test stops here.
    ASSERT_EQ(names(folders.books()).size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(program.pid(), signal);

    const Ended ended = program.wait();
    // The program has to end by the signal itself, not by a normal exit, and the folder must then
    // be empty.
    ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.status << ended.err;
    EXPECT_EQ(WTERMSIG(ended.status), signal);
    EXPECT_EQ(names(folders.books()), std::vector<std::string>{});
}

// Each of these signals ends a process by default. sigabbrev_np gives the name without its "SIG"
// prefix, so SIGINT names its test "INT".
INSTANTIATE_TEST_SUITE_P(Create, EndedBySignal,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                                         SIGPIPE, SIGALRM),
                         [](const auto& info) { return testName(sigabbrev_np(info.param)); });

}  // namespace
