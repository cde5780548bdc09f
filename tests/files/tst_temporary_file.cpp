// The temporary file a new book is written under: a name that fits whatever
// the book's name, removed when the program is ended by a signal, for every
// temporary file alive at that moment and for none that was published.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/Failure.h"
#include "files/TemporaryFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::names;

// Runs `work` in a child process and returns how it ended, as waitpid gives it.
template <typename Work>
int inChild(Work work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(TemporaryFile, NameFitsBesideTheLongestBookName) {
    testsupport::TempFolder folder;
    for (const std::size_t length : {std::size_t{200}, std::size_t{245}, std::size_t{NAME_MAX}}) {
        const fs::path book = folder.path() / (std::string(length - 4, 'a') + ".mdb");
        files::TemporaryFile temporary(book);
        EXPECT_TRUE(fs::exists(temporary.path()));
        EXPECT_EQ(temporary.path().parent_path(), folder.path());
        EXPECT_EQ(temporary.path().filename().string().front(), '.');
        temporary.publish();
        EXPECT_TRUE(fs::exists(book)) << length;
        EXPECT_EQ(names(folder.path()), std::vector<std::string>{book.filename().string()});
        fs::remove(book);
    }
}

// Another program may take the name while the book is written: its file
// stays, and the unfinished one goes.
TEST(TemporaryFile, NeverOverAFileThatAppeared) {
    testsupport::TempFolder folder;
    const fs::path book = folder.path() / "Address.mdb";
    {
        files::TemporaryFile temporary(book);
        std::ofstream(book) << "someone's";
        try {
            temporary.publish();
            ADD_FAILURE() << "published over another file";
        } catch (const files::Failure& failure) {
            EXPECT_EQ(failure.code(), std::errc::file_exists) << failure.what();
        }
    }
    EXPECT_EQ(names(folder.path()), std::vector<std::string>{"Address.mdb"});
    std::ifstream in(book);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "someone's");
}

TEST(TemporaryFile, TwoAtOnceGetTwoNames) {
    testsupport::TempFolder folder;
    files::TemporaryFile first(folder.path() / "a.mdb");
    files::TemporaryFile second(folder.path() / "a.mdb");
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(fs::exists(first.path()));
    EXPECT_TRUE(fs::exists(second.path()));
}

extern "C" void ownHandler(int) {}

bool handledByDefault(int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
}

// The clean-up handler is there only while a temporary file is, and never
// replaces a handler of the program's own.
TEST(TemporaryFile, LeavesTheProgramsSignalsAsTheyWere) {
    testsupport::TempFolder folder;
    std::signal(SIGUSR2, ownHandler);
    {
        files::TemporaryFile first(folder.path() / "a.mdb");
        { files::TemporaryFile second(folder.path() / "b.mdb"); }
        EXPECT_FALSE(handledByDefault(SIGTERM));
        struct sigaction current {};
        ::sigaction(SIGUSR2, nullptr, &current);
        EXPECT_EQ(current.sa_handler, ownHandler);
    }
    EXPECT_TRUE(handledByDefault(SIGTERM));
    EXPECT_TRUE(handledByDefault(SIGQUIT));
    struct sigaction current {};
    ::sigaction(SIGUSR2, nullptr, &current);
    EXPECT_EQ(current.sa_handler, ownHandler);
    std::signal(SIGUSR2, SIG_DFL);
}

// Which of three temporary files are made, published or dropped before
// the signal comes; every one still unpublished must go with the process.
struct Interrupted {
    std::string name;
    int signal;
    // Per file: kept alive (unpublished), published, or dropped (destroyed).
    std::vector<char> fates;
};

void PrintTo(const Interrupted& interrupted, std::ostream* out) { *out << interrupted.name; }

class SignalTest : public testing::TestWithParam<Interrupted> {};

TEST_P(SignalTest, EveryUnpublishedFileGoes) {
    const Interrupted& interrupted = GetParam();
    testsupport::TempFolder folder;
    const int status = inChild([&] {
        std::vector<std::optional<files::TemporaryFile>> files(interrupted.fates.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            files[i].emplace(folder.path() / ("book" + std::to_string(i) + ".mdb"));
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (interrupted.fates[i] == 'p') files[i]->publish();
            if (interrupted.fates[i] == 'd') files[i].reset();
        }
        ::raise(interrupted.signal);
        ::_exit(1);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), interrupted.signal);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < interrupted.fates.size(); ++i) {
        if (interrupted.fates[i] == 'p') expected.push_back("book" + std::to_string(i) + ".mdb");
    }
    EXPECT_EQ(names(folder.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SignalTest,
                         testing::Values(Interrupted{"one", SIGTERM, {'k'}},
                                         Interrupted{"two alive", SIGTERM, {'k', 'k'}},
                                         Interrupted{"first dropped", SIGTERM, {'d', 'k'}},
                                         Interrupted{"last dropped", SIGTERM, {'k', 'd'}},
                                         Interrupted{"middle published", SIGINT, {'k', 'p', 'k'}},
                                         Interrupted{"first published", SIGHUP, {'p', 'k'}}),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : info.param.name) {
                                 if (c != ' ') name += c;
                             }
                             return name;
                         });

}  // namespace
