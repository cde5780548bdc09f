// corvello-db export, import and query, run as real processes; exports are
// read by independent readers (Python's vobject and csv).
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "store/AddressRecord.h"
#include "tests/cli/Commands.h"
#include "tests/store/Unprivileged.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace commandtest;
using store::AddressRecord;
using store::Field;
using testsupport::SqlFile;

// Values that trip writers and readers up.
std::vector<std::string> nastyValues() {
    // Separators that vCard and CSV escape, CRLF line breaks including an empty line, a tab and a
    // trailing space, characters outside the BMP, right-to-left text, text that looks like a
    // card's end and start, quotes and a quoted-printable look-alike, and a value of over 100,000
    // bytes.
    return {"comma, semicolon; backslash \\ colon: done",
            "two\r\nlines\r\n\r\nand an empty one",
            "tab\there and a trailing space ",
            "outside the BMP: \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E",
            "right to left: \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
            "END:VCARD\r\nBEGIN:VCARD",
            "\"quoted\" and 'single', =3D not quoted-printable",
            std::string(100'000, 'x') + "\xC3\xA9"};
}

// Card k holds nasty value k in every field, shifted by field so that no two
// fields of a card are alike; the last card is mostly empty.
std::vector<AddressRecord> nastyCards() {
    // With the 8 values, field f of card k gets value (k + f) % 8 plus " #f". For example, card 1
    // field 7 gets value 0 followed by " #7". The suffix keeps fields distinct even if the
    // rotation repeats a value, and the result has 9 cards.
    const auto values = nastyValues();
    std::vector<AddressRecord> cards;
    for (std::size_t k = 0; k < values.size(); ++k) {
        AddressRecord& card = cards.emplace_back();
        for (std::size_t f = 0; f < store::kFieldCount; ++f) {
            card.values[f] = values[(k + f) % values.size()] + " #" + std::to_string(f);
        }
    }
    // The ninth card sets only Name.
    cards.emplace_back()[Field::Name] = "Only a name";
    return cards;
}

// Fetches one UID per query, at offsets 0, 1, 2 and so on in rowid order, until a query finds no
// row.
std::vector<std::string> uids(const fs::path& book) {
    SqlFile file(book);
    std::vector<std::string> result;
    for (int i = 0;; ++i) {
        const auto uid = file.value("SELECT UID FROM Address ORDER BY rowid LIMIT 1 OFFSET " +
                                    std::to_string(i));
        if (!uid) break;
        result.push_back(*uid);
    }
    return result;
}

// Drops the CR of each CRLF, so "a\r\nb" becomes "a\nb"; a lone CR or LF is kept.
std::string lf(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The UIDs of an exported vCard file, in its order.
std::vector<std::string> uidsIn(const fs::path& file) {
    std::vector<std::string> result;
    // Column 0 of a read card is its UID.
    for (const auto& card : readWithPython("vcard", file)) result.push_back(card.at(0));
    return result;
}

class CommandTest : public testing::Test {
protected:
    fs::path at(const char* name) const { return folder_.path() / name; }
    Ran run(const std::vector<std::string>& arguments) {
        // The program runs in the test's folder, so relative names in the arguments resolve there.
        return corvelloDb(arguments, folder_.path());
    }
    // Files in the folder other than those named.
    std::vector<std::string> otherFiles(const std::vector<std::string>& known) const {
        // The order follows the directory listing; the tests compare only with an empty list,
        // where order does not matter.
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            const auto name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
        }
        return others;
    }

    testsupport::TempFolder folder_;
};

// The value given to --format, the name of the file written, and the kind of reader that reads it
// back.
struct Format {
    const char* option;
    const char* file;
    const char* reader;
};

class ExportFormats : public CommandTest, public testing::WithParamInterface<Format> {};

TEST_P(ExportFormats, IndependentReadersReadEveryValue) {
    testsupport::makeBook(at("book.mdb"), nastyCards());
    const auto ran = run({"export", "book.mdb", GetParam().file, "--format", GetParam().option});
    ASSERT_EQ(ran.exitStatus, 0) << ran.err;

    // The reader must give back every card in order: 9 rows, each a UID and the eight fields.
    const auto read = readWithPython(GetParam().reader, at(GetParam().file));
    const auto cards = nastyCards();
    ASSERT_EQ(read.size(), cards.size());
    std::set<std::string> exportedUids;
    for (std::size_t k = 0; k < cards.size(); ++k) {
        ASSERT_EQ(read[k].size(), 1 + store::kFieldCount);
        if (std::string(GetParam().reader) == "vcard") {
            // Only the UIDs that the vCard reader gives back are checked to be distinct.
            EXPECT_TRUE(exportedUids.insert(read[k][0]).second) << "a UID given twice";
        }
        for (std::size_t f = 0; f < store::kFieldCount; ++f) {
            // vobject reads a vCard line break as LF.
            const auto expected = std::string(GetParam().reader) == "vcard" ? lf(cards[k].values[f])
                                                                            : cards[k].values[f];
            EXPECT_EQ(read[k][1 + f], expected) << "card " << k << " " << store::kColumnNames[f];
        }
    }
}

TEST_P(ExportFormats, RoundTripIntoANewBookKeepsAllEightValues) {
    testsupport::makeBook(at("book.mdb"), nastyCards());
    ASSERT_EQ(
        run({"export", "book.mdb", GetParam().file, "--format", GetParam().option}).exitStatus, 0);
    // new.mdb does not exist, so import makes it, and all 9 cards must be reported as added.
    const auto ran = run({"import", GetParam().file, "new.mdb"});
    ASSERT_EQ(ran.exitStatus, 0) << ran.err;
    EXPECT_NE(ran.out.find(std::to_string(nastyCards().size()) + " added"), std::string::npos)
        << ran.out;
    // The new book must equal the original cards exactly, CRLF line breaks included, from vCard as
    // well as from CSV.
    EXPECT_EQ(SqlFile(at("new.mdb")).rows(), nastyCards());
    if (std::string(GetParam().reader) == "vcard") {
        // For vCard, the new book keeps the exported UIDs in the file's order.
        EXPECT_EQ(uids(at("new.mdb")), uidsIn(at(GetParam().file)));
    }
}

// Cases are named by the option; vcard and vcard3 both write out.vcf and are read by vobject.
INSTANTIATE_TEST_SUITE_P(Formats, ExportFormats,
                         testing::Values(Format{"vcard", "out.vcf", "vcard"},
                                         Format{"vcard3", "out.vcf", "vcard"},
                                         Format{"csv", "out.csv", "csv"}),
                         [](const auto& info) { return std::string(info.param.option); });

// The same 3 cards are exported before and after card 1 is renamed, with an export to "-" in
// between. The UIDs must match position by position, so they do not follow the Name, while the
// renamed Name shows that the second export saw the change.
TEST_F(CommandTest, ExportingTwiceGivesTheSameCardsTheSameUids) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(3), testsupport::Schema::Legacy);
    ASSERT_EQ(run({"export", "book.mdb", "first.vcf"}).exitStatus, 0);
    SqlFile(at("book.mdb")).exec("UPDATE Address SET Name = 'Renamed' WHERE Name = 'Card 1'");
    ASSERT_EQ(run({"export", "book.mdb", "-"}).exitStatus, 0);
    const auto ran = run({"export", "book.mdb", "second.vcf"});
    ASSERT_EQ(ran.exitStatus, 0);

    const auto first = readWithPython("vcard", at("first.vcf"));
    const auto second = readWithPython("vcard", at("second.vcf"));
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(first[k][0], second[k][0]);
    EXPECT_EQ(second[1][1], "Renamed");
}

TEST_F(CommandTest, ABookThatCannotBeWrittenExportsDerivedUidsAndSaysSo) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(2), testsupport::Schema::Legacy);
    // Others may enter and write the folder but may only read the book.
    fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::others_all);
    fs::permissions(at("book.mdb"), fs::perms::owner_read | fs::perms::others_read);
    // The lambda returns "" when both exports succeed, each says "derived", and both files give
    // each card the same UID with the two cards' UIDs distinct; otherwise it returns what went
    // wrong.
    const auto report = storetest::runUnprivileged([&]() -> std::string {
        for (const char* out : {"a.vcf", "b.vcf"}) {
            const auto ran = run({"export", "book.mdb", out});
            if (ran.exitStatus != 0) return ran.err;
            if (ran.out.find("derived") == std::string::npos) return "not said: " + ran.out;
        }
        const auto a = readWithPython("vcard", at("a.vcf"));
        const auto b = readWithPython("vcard", at("b.vcf"));
        if (a[0][0] != b[0][0] || a[1][0] != b[1][0] || a[0][0] == a[1][0]) return "UIDs differ";
        return "";
    });
    // Owner-only permissions are restored whatever the report says, before it is checked.
    fs::permissions(folder_.path(), fs::perms::owner_all);
    fs::permissions(at("book.mdb"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(report, "");
}

TEST_F(CommandTest, ImportUpdatesTheCardsWhoseUidTheBookHolds) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(3));
    ASSERT_EQ(run({"export", "book.mdb", "cards.vcf"}).exitStatus, 0);
    // copy.mdb does not exist yet, so import makes it from the exported cards.
    ASSERT_EQ(run({"import", "cards.vcf", "copy.mdb"}).exitStatus, 0);
    SqlFile(at("copy.mdb")).exec("UPDATE Address SET Name = 'Changed here' WHERE Name = 'Card 1'");
    auto expected = testsupport::cards(3);
    expected[1][store::Field::Name] = "Changed here";

    // The same file again: the cards imported before stay as the book has them.
    const auto again = run({"import", "cards.vcf", "copy.mdb"});
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    // All 3 cards must count as unchanged although card 1 in copy.mdb now differs from the file,
    // and its Name must stay "Changed here".
    EXPECT_NE(again.out.find("0 added, 0 updated, 3 unchanged"), std::string::npos) << again.out;
    EXPECT_EQ(SqlFile(at("copy.mdb")).rows(), expected);

    // A card that differs in the file updates the card with its UID.
    SqlFile(at("book.mdb")).exec("UPDATE Address SET Other = 'new' WHERE Name = 'Card 2'");
    ASSERT_EQ(run({"export", "book.mdb", "cards2.vcf"}).exitStatus, 0);
    const auto ran = run({"import", "cards2.vcf", "copy.mdb"});
    ASSERT_EQ(ran.exitStatus, 0) << ran.err;
    // Only card 2 changed in book.mdb's new export, so only it counts as updated; card 1 keeps
    // "Changed here" in the expected rows.
    EXPECT_NE(ran.out.find("0 added, 1 updated, 2 unchanged"), std::string::npos) << ran.out;
    expected[2][store::Field::Other] = "new";
    EXPECT_EQ(SqlFile(at("copy.mdb")).rows(), expected);
    // Updates keep each card's UID and place: copy.mdb's UIDs still match those of the first
    // export.
    EXPECT_EQ(uids(at("copy.mdb")), uidsIn(at("cards.vcf")));
}

class RepeatedUid : public CommandTest, public testing::WithParamInterface<bool> {};

// The file holds a card without a UID, then three cards with UID "same": First, First again, and
// Second. The test requires the UID-less card and the first "same" to be added, the repeated First
// to be unchanged and Second to update it, leaving 2 rows, the second named Second under UID
// "same".
TEST_P(RepeatedUid, LaterCardsUpdateTheFirstInANewBookAsInAnExistingOne) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:same\r\nFN:";
    writeFile(at("repeated.vcf"), "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Before\r\nEND:VCARD\r\n" +
                                      card + "First\r\nEND:VCARD\r\n" + card +
                                      "First\r\nEND:VCARD\r\n" + card + "Second\r\nEND:VCARD\r\n");
    const bool existing = GetParam();
    // true makes an empty book first; false lets import make the book.
    if (existing) {
        ASSERT_EQ(run({"create", "book.mdb"}).exitStatus, 0);
    }
    const auto ran = run({"import", "repeated.vcf", "book.mdb"});
    ASSERT_EQ(ran.exitStatus, 0) << ran.err;
    EXPECT_NE(ran.out.find("2 added, 1 updated, 1 unchanged"), std::string::npos) << ran.out;
    const auto rows = SqlFile(at("book.mdb")).rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][Field::Name], "Second");
    EXPECT_EQ(uids(at("book.mdb"))[1], "same");
}

INSTANTIATE_TEST_SUITE_P(Books, RepeatedUid, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Existing" : "New");
});

// A vCard that vobject wrote must import with its name, phone and e-mail. Other must hold the
// note, with escapes undone and a CRLF line break, along with "Nordic Widgets". The file's UID
// must be kept.
TEST_F(CommandTest, ImportsAVCardThatVobjectWrote) {
    writeWithVobject(at("vobject.vcf"));
    const auto ran = run({"import", "vobject.vcf", "book.mdb"});
    ASSERT_EQ(ran.exitStatus, 0) << ran.err;
    const auto rows = SqlFile(at("book.mdb")).rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][Field::Name], "Zoë Ålund");
    EXPECT_EQ(rows[0][Field::Work], "+46 8 555 0100");
    EXPECT_EQ(rows[0][Field::Email], "zoe@north.example");
    EXPECT_NE(rows[0][Field::Other].find("Met in Umeå; likes \\ and , and ;\r\nsecond line"),
              std::string::npos);
    EXPECT_NE(rows[0][Field::Other].find("Nordic Widgets"), std::string::npos);
    EXPECT_EQ(uids(at("book.mdb")), std::vector<std::string>{"written-by-vobject-1"});
}

TEST_F(CommandTest, AnAccessBookGoesIntoAnExistingBookToo) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(2));
    // JET_FIXTURES names the folder of Access test files. The file's 6 cards go after the book's
    // 2, giving 8 rows, and the first row stays card 0 as made.
    const auto ran = run({"import", JET_FIXTURES "/address_jet4_text.mdb", "book.mdb"});
    ASSERT_EQ(ran.exitStatus, 0) << ran.err;
    EXPECT_NE(ran.out.find("6 added, 0 updated, 0 unchanged"), std::string::npos) << ran.out;
    const auto rows = SqlFile(at("book.mdb")).rows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], testsupport::card(0));
    EXPECT_EQ(rows[2][Field::Name], "Ada Example");
}

// In a column declared INTEGER, SQLite would store the text "007" as the number 7, so import must
// refuse with status 1 and name the column before inserting anything.
TEST_F(CommandTest, ImportRefusesABookThatWouldTurnTextIntoNumbers) {
    testsupport::makeDatabase(at("typed.mdb"),
                              "CREATE TABLE Address (Name TEXT, Address TEXT, Work INTEGER, "
                              "Home TEXT, Fax TEXT, Email TEXT, Website TEXT, Other TEXT)");
    writeFile(at("one.vcf"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bond\r\n"
              "TEL;TYPE=WORK:007\r\nEND:VCARD\r\n");
    const auto ran = run({"import", "one.vcf", "typed.mdb"});
    EXPECT_EQ(ran.exitStatus, 1);
    EXPECT_NE(ran.err.find("\"Work\" is declared INTEGER"), std::string::npos) << ran.err;
    EXPECT_EQ(SqlFile(at("typed.mdb")).rows().size(), 0u);
}

TEST_F(CommandTest, ABrokenCardInTheMiddleChangesNothing) {
    writeFile(at("broken.vcf"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:First\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Second\r\nthis line has no colon\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Third\r\nEND:VCARD\r\n");
    testsupport::makeBook(at("book.mdb"), testsupport::cards(2));

    auto ran = run({"import", "broken.vcf", "book.mdb"});
    EXPECT_EQ(ran.exitStatus, 1);
    EXPECT_NE(ran.err.find("line 8 (card 2)"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("broken.vcf"), std::string::npos) << ran.err;
    EXPECT_EQ(SqlFile(at("book.mdb")).rows(), testsupport::cards(2));

    ran = run({"import", "broken.vcf", "new.mdb"});
    EXPECT_EQ(ran.exitStatus, 1);
    EXPECT_EQ(otherFiles({"broken.vcf", "book.mdb"}), std::vector<std::string>{});
}

// The existing file keeps its text, and no partial output appears beside it.
TEST_F(CommandTest, ExportNeverOverwritesAFile) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(2));
    writeFile(at("taken.vcf"), "keep me");
    const auto ran = run({"export", "book.mdb", "taken.vcf"});
    EXPECT_EQ(ran.exitStatus, 1);
    EXPECT_NE(ran.err.find("already exists"), std::string::npos) << ran.err;
    EXPECT_EQ(fileText(at("taken.vcf")), "keep me");
    EXPECT_EQ(otherFiles({"book.mdb", "taken.vcf"}), std::vector<std::string>{});
}

// A command line, its expected exit status, and part of its error message.
struct Refusal {
    std::vector<std::string> arguments;
    int exitStatus;
    const char* says;
};

class Refusals : public CommandTest, public testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, SayWhatIsWrongWithWhichFile) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(1));
    // Begins with two control bytes, so it begins no vCard.
    writeFile(at("notes.txt"), "\x01\x02 not a contact file");
    const auto ran = run(GetParam().arguments);
    EXPECT_EQ(ran.exitStatus, GetParam().exitStatus);
    EXPECT_NE(ran.err.find(GetParam().says), std::string::npos) << ran.err;
}

// Status 2 is for a wrong command line (no format can be told from .txt, an unknown --format, no
// query text), and 1 is for a file that is missing or unreadable.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    testing::Values(
        // A missing source is told before anything about the book.
        Refusal{{"import", "missing.vcf", "no/such/folder/book.mdb"},
                1,
                "\"missing.vcf\": the file does not exist"},
        Refusal{{"import", "notes.txt", "book.mdb"}, 1, "neither begins a vCard"},
        Refusal{{"export", "missing.mdb", "out.vcf"}, 1, "does not exist"},
        Refusal{{"export", "book.mdb", "out.txt"}, 2, "the format cannot be told"},
        Refusal{{"export", "book.mdb", "out.vcf", "--format", "ldif"}, 2, "--format takes"},
        Refusal{{"query", "--book", "missing.mdb", "ann"}, 1, "does not exist"},
        Refusal{{"query"}, 2, "needs the text"}));

struct Unreadable {
    const char* name;
    std::string contents;
    // What the message says the file is, and what it advises.
    const char* is;
    const char* advice;
};

class UnreadableSources : public CommandTest, public testing::WithParamInterface<Unreadable> {};

// A file that is none of the kinds import reads is told for what it is, with
// what to do about it; nothing is made.
TEST_P(UnreadableSources, SayWhatTheFileIs) {
    // The name "source" has no extension, so the kind must come from the contents alone.
    writeFile(at("source"), GetParam().contents);
    const auto ran = run({"import", "source", "new.mdb"});
    EXPECT_EQ(ran.exitStatus, 1);
    EXPECT_NE(ran.err.find("Cannot import \""), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find(GetParam().is), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find(GetParam().advice), std::string::npos) << ran.err;
    // The generic message must not appear: each kind gets its own.
    EXPECT_EQ(ran.err.find("neither a vCard file"), std::string::npos) << ran.err;
    EXPECT_EQ(otherFiles({"source"}), std::vector<std::string>{});
}

// Prepends the byte-order mark and widens each char to two bytes with a zero byte, so only ASCII
// input gives valid UTF-16; "A" big-endian becomes FE FF 00 41. The cases drop the mark with
// substr(2), so the zero bytes alone must give the encoding away.
std::string utf16(std::string_view ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (const char c : ascii) {
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
}

// The length arguments keep the zero bytes inside the SQLite, ZIP and binary contents; a plain
// string literal would end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableSources,
    testing::Values(
        Unreadable{"empty", "", "the file is empty", "Export the contacts as vCard"},
        Unreadable{"blank lines", "\r\n  \r\n", "only blank lines", "Export the contacts"},
        Unreadable{"a SQLite book", std::string("SQLite format 3\0", 16) + std::string(200, 'x'),
                   "a SQLite database", "corvello-db export"},
        Unreadable{"UTF-16 vCard, little-endian",
                   utf16("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n", false).substr(2),
                   "UTF-16", "Save it as UTF-8"},
        Unreadable{"UTF-16 CSV, big-endian",
                   utf16("Name,Email\r\nAnn,a@b.example\r\n", true).substr(2), "UTF-16",
                   "Save it as UTF-8"},
        Unreadable{"CSV of a layout it does not know", "Vorname;Nachname\r\nAnn;Lee\r\n",
                   "Google Contacts' (current or older) or Outlook's",
                   "as vCard (.vcf) and import that file"},
        Unreadable{"ZIP archive", std::string("PK\x03\x04\x14\0\0\0", 8) + "contacts.vcf",
                   "a ZIP archive", "Unpack it"},
        Unreadable{"plain text", "Ann Lee\nBo Berg\n", "its first line, \"Ann Lee\", neither",
                   "Export the contacts as vCard"},
        Unreadable{"binary", std::string("\x7f\x45\x4c\x46\x02\x01\x01\0\0\0", 10), "no text file",
                   "Export the contacts"}),
    [](const testing::TestParamInfo<Unreadable>& info) {
        // gtest names allow only letters, digits and underscores, so "UTF-16 vCard, little-endian"
        // becomes "UTF_16_vCard__little_endian".
        std::string name;
        for (const char c : std::string(info.param.name)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// A command that needs a book and finds none says which commands make one,
// for that very file, and makes nothing itself.
class MissingBook : public CommandTest,
                    public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(MissingBook, SaysWhichCommandsMakeOne) {
    // sync is given an existing folder, so only the book is missing.
    fs::create_directory(at("folder"));
    const auto ran = run(GetParam());
    EXPECT_EQ(ran.exitStatus, 1);
    // The advice must name the book by the test folder's path joined with missing.mdb, in quotes,
    // in both commands that would make it.
    const std::string book = at("missing.mdb").string();
    for (const std::string& says :
         {std::string("does not exist"), "corvello-db create \"" + book + '"',
          "corvello-db import FILE \"" + book + '"'}) {
        EXPECT_NE(ran.err.find(says), std::string::npos) << says << " in: " << ran.err;
    }
    EXPECT_EQ(otherFiles({"folder"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MissingBook,
    testing::Values(std::vector<std::string>{"export", "missing.mdb", "out.vcf"},
                    std::vector<std::string>{"query", "--book", "missing.mdb", "ann"},
                    std::vector<std::string>{"sync", "missing.mdb", "folder"}));

// Four cards: one that matches by an accented name, one with a tab in its name and two e-mails,
// one that matches by name but has no e-mail, and one that matches only by e-mail.
TEST_F(CommandTest, QueryAnswersInTheMailProgramsFormat) {
    std::vector<AddressRecord> cards(4);
    cards[0][Field::Name] = "Zoë Ålund";
    cards[0][Field::Email] = "zoe@north.example";
    cards[0][Field::Work] = "555-0100";
    cards[1][Field::Name] = "Ann\tLee";
    cards[1][Field::Email] = "ann@lee.example\r\nann.lee@work.example";
    cards[1][Field::Home] = "555-0111";
    cards[2][Field::Name] = "Alundra Without Mail";
    cards[3][Field::Name] = "Bo";
    cards[3][Field::Email] = "bo@ALUND.example";
    testsupport::makeBook(at("book.mdb"), cards);

    auto ran = run({"query", "--book", "book.mdb", "ALUND"});
    EXPECT_EQ(ran.exitStatus, 0) << ran.err;
    // Everything after the first line; the first line is not compared.
    const auto body = ran.out.substr(ran.out.find('\n') + 1);
    // Card 0 matches "ALUND" although its name has "Ålund", with the Work phone as the third
    // column. Card 2 is left out for having no e-mail, and card 3, matched by its e-mail, ends
    // with an empty phone column.
    EXPECT_EQ(body, "zoe@north.example\tZoë Ålund\t555-0100\nbo@ALUND.example\tBo\t\n");

    ran = run({"query", "--book=book.mdb", "lee"});
    // The tab in a name becomes a space, and each e-mail line gives its own output line with the
    // same name and Home phone.
    EXPECT_EQ(ran.out.substr(ran.out.find('\n') + 1),
              "ann@lee.example\tAnn Lee\t555-0111\nann.lee@work.example\tAnn Lee\t555-0111\n");

    // A card added by another program is found at once.
    SqlFile(at("book.mdb")).insert([] {
        AddressRecord card;
        card[Field::Name] = "Åke Newcomer";
        card[Field::Email] = "ake@new.example";
        return card;
    }());
    // Both words must be found, with "ake" matching "Åke".
    ran = run({"query", "--book", "book.mdb", "ake new"});
    EXPECT_EQ(ran.exitStatus, 0);
    EXPECT_NE(ran.out.find("ake@new.example\tÅke Newcomer"), std::string::npos) << ran.out;

    ran = run({"query", "--book", "book.mdb", "nobody"});
    EXPECT_EQ(ran.exitStatus, 1);
    // No match exits 1 with only the first line, and a card with no e-mail counts as no match.
    EXPECT_EQ(std::count(ran.out.begin(), ran.out.end(), '\n'), 1) << ran.out;
    ran = run({"query", "--book", "book.mdb", "Without Mail"});
    EXPECT_EQ(ran.exitStatus, 1);
}

}  // namespace
