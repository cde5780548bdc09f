// corvello-db's command lines, run as the real program: each command answers
// --help with its own help, and too few or too many operands with what it
// needs and its own usage line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "tests/cli/Program.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace toolstest;

// A program ended by a signal gives -1, which matches no expected exit code.
int exitStatus(const Ended& ended) {
    return WIFEXITED(ended.status) ? WEXITSTATUS(ended.status) : -1;
}

TEST(Commands, EachCommandShowsItsOwnHelp) {
    testsupport::TempFolder folder;
    // For each command, both --help and -h must exit 0, begin with that command's own usage line,
    // and mention no other command as "corvello-db NAME".
    for (const cli::Command* command : cli::commands()) {
        const std::string name(command->name);
        for (const char* asking : {"--help", "-h"}) {
            const Ended ended = run({name, asking}, folder.path());
            EXPECT_EQ(exitStatus(ended), 0) << name;
            EXPECT_TRUE(ended.out.starts_with("Usage: corvello-db " + name + " ")) << ended.out;
            for (const cli::Command* other : cli::commands()) {
                if (other == command) continue;
                EXPECT_EQ(ended.out.find("corvello-db " + std::string(other->name)),
                          std::string::npos)
                    << name << " --help shows " << other->name << ":\n"
                    << ended.out;
            }
        }
    }
    // The general help names them all.
    const Ended ended = run({"--help"}, folder.path());
    EXPECT_EQ(exitStatus(ended), 0);
    for (const cli::Command* command : cli::commands()) {
        // Each command's synopsis must appear as a whole line after "corvello-db ".
        EXPECT_NE(ended.out.find("corvello-db " + std::string(command->synopsis) + "\n"),
                  std::string::npos)
            << ended.out;
    }
}

// One wrong operand count: the command line, which begins with the command's name, and the message
// the program prints between "corvello-db: " and a full stop.
struct Miscount {
    std::vector<std::string> arguments;
    std::string says;
};

// Lets gtest print a case as its command line when a test fails.
void PrintTo(const Miscount& miscount, std::ostream* out) {
    for (const auto& argument : miscount.arguments) *out << argument << ' ';
}

class Miscounts : public testing::TestWithParam<Miscount> {};

// Nothing is made or read: the command line is refused first.
TEST_P(Miscounts, SayWhatIsNeededWithTheCommandsUsage) {
    testsupport::TempFolder folder;
    const Ended ended = run(GetParam().arguments, folder.path());
    // 2 is the exit status for a wrong command line.
    EXPECT_EQ(exitStatus(ended), 2);
    EXPECT_NE(ended.err.find("corvello-db: " + GetParam().says + ".\n"), std::string::npos)
        << ended.err;
    const std::string usage = "Usage: corvello-db " + GetParam().arguments.front() + " ";
    EXPECT_NE(ended.err.find(usage), std::string::npos) << ended.err;
    EXPECT_NE(ended.err.find("corvello-db " + GetParam().arguments.front() + " --help"),
              std::string::npos)
        << ended.err;
    // An empty folder shows that the command was refused before any file was made.
    EXPECT_EQ(names(folder.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Operands, Miscounts,
    testing::Values(
        Miscount{{"create", "a.mdb", "b.mdb"},
                 "create makes one file at a time; \"b.mdb\" is one too many"},
        Miscount{{"import"}, "import needs the file to read"},
        Miscount{{"import", "a.vcf", "b.mdb", "c.mdb"},
                 "import takes the file to read and at most one address book; \"c.mdb\" is one "
                 "too many"},
        Miscount{{"export", "a.mdb"}, "export needs the address book and the file to write"},
        Miscount{{"export", "a.mdb", "b.vcf", "c.vcf"},
                 "export takes the address book and one file to write; \"c.vcf\" is one too many"},
        Miscount{{"query"}, "query needs the text to look for"},
        Miscount{{"query", "Ann", "Lee"},
                 "query looks for one text, so put a text with spaces in quotes, e.g. \"Ann "
                 "Lee\"; \"Lee\" is one too many"},
        Miscount{{"sync", "a.mdb"},
                 "sync needs the address book and the vdir folder, e.g. corvello-db sync "
                 "Address.mdb ~/.contacts/default"},
        Miscount{{"sync", "a.mdb", "folder", "more"},
                 "sync takes the address book and one vdir folder; \"more\" is one too many"}));

// A text that begins with a dash, after "--", is looked for, not taken for
// a request for help.
TEST(Commands, QueryTextAfterDoubleDashIsNoOption) {
    testsupport::TempFolder folder;
    // The book does not exist, so the command fails with 1 and names it; had "-h" been taken as a
    // request for help, the status would be 0.
    const Ended ended = run({"query", "--book", "missing.mdb", "--", "-h"}, folder.path());
    EXPECT_EQ(exitStatus(ended), 1);
    EXPECT_NE(ended.err.find("missing.mdb"), std::string::npos) << ended.err;
}

// "link/../NAME", with "link" a link to a folder, is NAME in the folder
// above the link's target, as the shell and the kernel have it; never NAME
// beside the link.
struct ThroughALink {
    // The command line to run in work, whose path operand goes through the link.
    std::vector<std::string> arguments;
    std::string made;  // the file made in the link target's parent folder
};

void PrintTo(const ThroughALink& through, std::ostream* out) {
    for (const auto& argument : through.arguments) *out << argument << ' ';
}

class ThroughLinks : public testing::TestWithParam<ThroughALink> {};

TEST_P(ThroughLinks, NewFilesGoWhereTheKernelSays) {
    namespace fs = std::filesystem;
    testsupport::TempFolder folder;
    // work/link points to real/sub, so the kernel resolves work/link/.. to real. For
    // "link/../Address.mdb" the file must appear in real, whereas dropping "link/.." from the text
    // would put it in work.
    const fs::path work = folder.path() / "work";
    const fs::path real = folder.path() / "real";
    fs::create_directories(real / "sub");
    fs::create_directory(work);
    fs::create_directory_symlink("../real/sub", work / "link");
    // The book and the vCard are made beforehand for the export and import cases; together with
    // link, they are all that work may hold afterwards.
    ASSERT_EQ(exitStatus(run({"create", "book.mdb", "--sample", "2"}, work)), 0);
    std::ofstream(work / "card.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n";

    const Ended ended = run(GetParam().arguments, work);
    EXPECT_EQ(exitStatus(ended), 0) << ended.err;
    // real must hold just the new file beside sub, and work must hold nothing new.
    EXPECT_EQ(names(real), (std::vector<std::string>{GetParam().made, "sub"}));
    EXPECT_EQ(names(work), (std::vector<std::string>{"book.mdb", "card.vcf", "link"}));
}

// One case for each command that makes a file: create makes the book, import makes a new book,
// export writes a new file.
INSTANTIATE_TEST_SUITE_P(
    Paths, ThroughLinks,
    testing::Values(ThroughALink{{"create", "link/../Address.mdb"}, "Address.mdb"},
                    ThroughALink{{"import", "card.vcf", "link/../new.mdb"}, "new.mdb"},
                    ThroughALink{{"export", "book.mdb", "link/../out.vcf"}, "out.vcf"}));

}  // namespace
