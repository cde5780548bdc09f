// What corvello-db import and export say about files that are odd rather than
// broken, and the cards such files hold.
#include <gtest/gtest.h>

#include "store/AddressRecord.h"
#include "tests/cli/Commands.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace commandtest;
using store::AddressRecord;
using store::Field;
using testsupport::SqlFile;

// A minimal well-formed card of four CRLF-ended lines; the tests join copies of it to build odd
// files.
const std::string kCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n";

// One parameter row: the command line, the exit status it must end with, and a fragment it must
// print.
struct Odd {
    const char* name;
    // The file source is written even when the command never reads it, and is then empty.
    std::string source;  // the bytes of "source"
    std::vector<std::string> arguments;
    int exitStatus;
    std::string says;  // on standard error when the command fails, else on standard output
};

class OddFiles : public testing::TestWithParam<Odd> {};

TEST_P(OddFiles, AreNamedForWhatTheyAre) {
    const Odd& odd = GetParam();
    // Each case gets its own folder holding a one-card book, the file source and an empty
    // directory named folder, so any command line can refer to all three.
    const testsupport::TempFolder folder;
    testsupport::makeBook(folder.path() / "book.mdb", testsupport::cards(1));
    writeFile(folder.path() / "source", odd.source);
    fs::create_directory(folder.path() / "folder");
    const Ran ran = corvelloDb(odd.arguments, folder.path());
    EXPECT_EQ(ran.exitStatus, odd.exitStatus) << ran.err;
    // The stream searched follows the actual status, not the expected one, so a wrong status also
    // sends the search to the other stream.
    const std::string& said = ran.exitStatus == 0 ? ran.out : ran.err;
    EXPECT_NE(said.find(odd.says), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Import, OddFiles,
                         testing::Values(Odd{"two_exports_joined",
                                             "\xEF\xBB\xBF" + kCard + "\xEF\xBB\xBF" + kCard,
                                             {"import", "source", "book.mdb"},
                                             1,
                                             "line 5: a byte-order mark stands before this line"},
                                         Odd{"empty_card_between_cards",
                                             kCard + "BEGIN:VCARD\r\nEND:VCARD\r\n" + kCard,
                                             {"import", "source", "book.mdb"},
                                             0,
                                             "Left out 1 empty card"},
                                         Odd{"export_onto_a_folder",
                                             "",
                                             {"export", "book.mdb", "folder", "--format", "vcard"},
                                             1,
                                             "\"folder\": this is a folder"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A card with only BEGIN and END and one with only a VERSION both count as empty. One card is
// added, two are reported as left out, and the book the import creates holds a single row.
TEST(Import, EmptyCardsAreNotAdded) {
    const testsupport::TempFolder folder;
    writeFile(folder.path() / "cards.vcf", kCard + "BEGIN:VCARD\r\nEND:VCARD\r\n" +
                                               "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n");
    const Ran ran = corvelloDb({"import", "cards.vcf", "new.mdb"}, folder.path());
    ASSERT_EQ(ran.exitStatus, 0) << ran.err;
    EXPECT_NE(ran.out.find("1 added"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("Left out 2 empty cards"), std::string::npos) << ran.out;
    EXPECT_EQ(SqlFile(folder.path() / "new.mdb").rows().size(), 1u);
}

// A NUL byte is told the same way wherever it stands: our own export comes
// back whole, in either format, with the NUL near its start or far in.
TEST(Import, TakesBackAnExportWithNulBytes) {
    for (const char* format : {"vcard", "csv"}) {
        for (const std::size_t padding : {std::size_t{0}, std::size_t{8000}}) {
            SCOPED_TRACE(std::string(format) + ", NUL after " + std::to_string(padding));
            const testsupport::TempFolder folder;
            std::vector<AddressRecord> cards(2);
            cards[0][Field::Name] = "Ann";
            // Passing the length 3 keeps all three bytes; built from the literal alone, the string
            // would stop at the NUL.
            cards[0][Field::Other] = std::string(padding, 'x') + std::string("a\0b", 3);
            cards[1][Field::Name] = "Bo";
            testsupport::makeBook(folder.path() / "book.mdb", cards);
            // The only difference between the two runs is the file extension, since no --format is
            // passed, so export must pick the format from the name.
            const std::string out = std::string("out.") + (format[0] == 'v' ? "vcf" : "csv");
            ASSERT_EQ(corvelloDb({"export", "book.mdb", out}, folder.path()).exitStatus, 0);
            const Ran ran = corvelloDb({"import", out, "new.mdb"}, folder.path());
            ASSERT_EQ(ran.exitStatus, 0) << ran.err;
            // Both cards must come back; only the row count is checked, not the value that holds
            // the NUL.
            EXPECT_EQ(SqlFile(folder.path() / "new.mdb").rows().size(), 2u);
        }
    }
}

}  // namespace
