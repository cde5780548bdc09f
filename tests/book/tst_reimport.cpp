// Importing the same file again changes nothing, for cards with and without
// a UID, even when a card was edited in the book since; a card that differs
// is added.
#include <gtest/gtest.h>

#include <fstream>

#include "book/ImportCards.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

struct Export {
    const char* name;
    const char* file;
    std::string content;
    std::size_t cards;
    // The same file with one card changed.
    std::string oneChanged;
};

std::vector<Export> exports() {
    const std::string android =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lund;Ann;;;\r\nFN:Ann Lund\r\nTEL;CELL:+47 1\r\n"
        "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bo\r\nTEL;HOME:2\r\nTEL;WORK:3\r\n"
        "TEL;CELL:4\r\nEMAIL:bo@example.org\r\nEND:VCARD\r\n";
    const std::string server =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:1\r\nFN:Cy\r\nNOTE:x\r\nEND:VCARD\r\n";
    const std::string google =
        "Name,Given Name,Family Name,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,"
        "Phone 1 - Value\r\nDee Ek,Dee,Ek,* Home,dee@example.org,Mobile,+1 5\r\n"
        "Eli Fo,Eli,Fo,,eli@example.org,,\r\n";
    const std::string thunderbird =
        "First Name,Last Name,Display Name,Primary Email,Mobile Number,Birth Year\r\n"
        "Gus,Ho,Gus Ho,gus@example.org,+1 6,1980\r\n";
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // As a spreadsheet saves "Unicode text": UTF-16, little-endian, with its
    // byte-order mark, tabs between the cells.
    const auto utf16 = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        for (const char c : ascii) out += std::string{c == ',' ? '\t' : c, '\0'};
        return out;
    };
    const std::string semicolons =
        "Name;Email;Home\r\nHal In;hal@example.org;1\r\nIda Jo;ida@example.org;2\r\n";
    return {
        {"android_without_uids", "in.vcf", android, 2, replaced(android, "+47 1", "+47 9")},
        {"server_with_uids", "in.vcf", server, 1, replaced(server, "NOTE:x", "NOTE:y")},
        {"google_csv", "in.csv", google, 2, replaced(google, "+1 5", "+1 9")},
        {"thunderbird_csv", "in.csv", thunderbird, 1, replaced(thunderbird, "1980", "1981")},
        {"google_csv_utf16_tabs", "in.csv", utf16(google), 2,
         utf16(replaced(google, "+1 5", "+1 9"))},
        {"our_csv_with_semicolons", "in.csv", semicolons, 2, replaced(semicolons, ";1", ";3")},
    };
}

class ReimportTest : public testing::TestWithParam<Export> {
protected:
    book::ImportedCards import(const std::string& content) {
        std::ofstream(source_, std::ios::binary | std::ios::trunc) << content;
        return book::importCards(source_, book_);
    }

    TempFolder folder_;
    fs::path book_ = folder_.path() / "Address.mdb";
    fs::path source_ = folder_.path() / GetParam().file;
};

TEST_P(ReimportTest, SecondImportChangesNothingEvenAfterAnEdit) {
    const Export& e = GetParam();
    const auto first = import(e.content);
    ASSERT_EQ(first.added, e.cards);
    SqlFile(book_).exec("UPDATE Address SET Other = 'edited' WHERE rowid = 1");
    const auto rowsBefore = SqlFile(book_).rows();

    const auto again = import(e.content);
    EXPECT_EQ(again.added, 0u);
    EXPECT_EQ(again.updated, 0u);
    EXPECT_EQ(again.unchanged, e.cards);
    EXPECT_EQ(SqlFile(book_).rows(), rowsBefore);

    // A card that differs is imported as before: added without a UID,
    // an update of its card with one.
    const auto changed = import(e.oneChanged);
    EXPECT_EQ(changed.added + changed.updated, 1u);
    EXPECT_EQ(changed.unchanged, e.cards - 1);
}

INSTANTIATE_TEST_SUITE_P(Import, ReimportTest, testing::ValuesIn(exports()),
                         [](const auto& info) { return std::string(info.param.name); });

// A card deleted in the book since is brought back by the next import.
TEST(Reimport, DeletedCardComesBack) {
    TempFolder folder;
    const fs::path source = folder.path() / "in.vcf";
    const fs::path book = folder.path() / "Address.mdb";
    std::ofstream(source, std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n";
    ASSERT_EQ(book::importCards(source, book).added, 1u);
    SqlFile(book).exec("DELETE FROM Address");
    EXPECT_EQ(book::importCards(source, book).added, 1u);
    EXPECT_EQ(SqlFile(book).rows().size(), 1u);
}

}  // namespace
