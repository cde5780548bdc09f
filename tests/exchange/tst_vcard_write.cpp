// Writing vCard 4.0 and 3.0: the exact form, folding, what vobject (an
// independent reader) makes of our files, the round trip through our own
// reader, and reading what vobject writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/VCardReader.h"
#include "exchange/VCardWriter.h"
#include "tests/exchange/NastyValues.h"
#include "tests/exchange/Printing.h"
#include "tests/exchange/Python.h"
#include "tests/support/TempFolder.h"

namespace {

using exchange::Card;
using exchange::VCardVersion;
using store::AddressRecord;

// One writer writes every card, so the result is the cards' texts one after another, with nothing
// between them.
std::string written(const std::vector<Card>& cards, VCardVersion version) {
    std::ostringstream out;
    exchange::VCardWriter writer(out, version);
    for (const Card& card : cards) writer.write(card);
    return out.str();
}

// Any ReadError passes straight out to the test.
std::vector<Card> readBack(const std::string& file) {
    std::istringstream in(file);
    exchange::VCardReader reader(in);
    std::vector<Card> cards;
    for (Card card; reader.next(card);) cards.push_back(card);
    return cards;
}

// The uid is numbered by position, because cards.size() is read before the push: card-0, card-1
// and so on. Extras stay empty and no binary values are counted.
std::vector<Card> nastyCards() {
    std::vector<Card> cards;
    for (const auto& [name, record] : exchangetest::nastyCards())
        cards.push_back({record, {}, "urn:uuid:card-" + std::to_string(cards.size()), 0});
    return cards;
}

// Fields that are empty, here Home and Website, give no line. The extras are not written at all.
// In 4.0 the address goes into the LABEL parameter with ^n and into the street part of ADR with
// \n. In 3.0 an N is built from the Name and the label gets a line of its own. 3.0 types are upper
// case, and its EMAIL adds INTERNET.
TEST(VCardWrite, WritesTheExactForm) {
    const Card card{{{"Ann O'Neil", "1 High St\r\nLeeds", "0113 496 0000", "", "0113 496 0001",
                      "ann@example.org", "", "a; b, c"}},
                    {"Extra: not written"},
                    "urn:uuid:7d1f",
                    0};
    EXPECT_EQ(written({card}, VCardVersion::V4),
              "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann O'Neil\r\n"
              "ADR;LABEL=1 High St^nLeeds:;;1 High St\\nLeeds;;;;\r\n"
              "TEL;TYPE=work,voice:0113 496 0000\r\nTEL;TYPE=fax:0113 496 0001\r\n"
              "EMAIL:ann@example.org\r\nNOTE:a\\; b\\, c\r\nUID:urn:uuid:7d1f\r\nEND:VCARD\r\n");
    EXPECT_EQ(written({card}, VCardVersion::V3),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann O'Neil\r\nN:O'Neil;Ann;;;\r\n"
              "ADR:;;1 High St\\nLeeds;;;;\r\nLABEL:1 High St\\nLeeds\r\n"
              "TEL;TYPE=WORK,VOICE:0113 496 0000\r\nTEL;TYPE=FAX:0113 496 0001\r\n"
              "EMAIL;TYPE=INTERNET:ann@example.org\r\nNOTE:a\\; b\\, c\r\nUID:urn:uuid:7d1f\r\n"
              "END:VCARD\r\n");
}

// Every physical line ends in CR LF and holds at most 75 octets; no line
// begins inside a UTF-8 sequence; unfolding gives the content lines back.
TEST(VCardWrite, FoldsAt75OctetsBetweenCharacters) {
    // Both versions write the same cards, and each must pass every rule below.
    for (const VCardVersion version : {VCardVersion::V4, VCardVersion::V3}) {
        const std::string file = written(nastyCards(), version);
        // The writer must not begin its output with a UTF-8 byte-order mark.
        ASSERT_FALSE(file.starts_with("\xEF\xBB\xBF"));
        std::string unfolded;
        std::size_t start = 0;
        while (start < file.size()) {
            const std::size_t end = file.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "a line without CR LF at octet " << start;
            const std::string_view line(file.data() + start, end - start);
            // The 75-octet limit counts the octets before CR LF. A continuation line's leading
            // space counts toward it.
            ASSERT_LE(line.size(), 75u) << line;
            // A CR or LF that is not part of a line end would mean a value's own line break
            // escaped unescaped.
            ASSERT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << line;
            if (line.starts_with(" ")) {
                ASSERT_GT(line.size(), 1u);
                // An octet of the form 10xxxxxx continues a UTF-8 sequence. Forbidding one right
                // after the space keeps each fold between characters.
                ASSERT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << line;
                // Removing the single leading space restores the content line. Only a space fold
                // is expected, so a tab fold from the writer would fail here.
                unfolded += line.substr(1);
            } else {
                unfolded += (unfolded.empty() ? "" : "\n") + std::string(line);
            }
            start = end + 2;
        }
        // The expected text is built from fieldLines, the unfolded content lines the writer uses,
        // with UID and END added. This makes the check compare folding alone.
        std::string expected;
        for (const Card& card : nastyCards()) {
            expected += "BEGIN:VCARD\n";
            expected += version == VCardVersion::V4 ? "VERSION:4.0\n" : "VERSION:3.0\n";
            for (const std::string& line : exchange::fieldLines(card.fields, version))
                expected += line + "\n";
            expected += "UID:" + card.uid + "\nEND:VCARD\n";
        }
        // Lines were joined with \n between them, so the last line lacks the \n that expected has.
        EXPECT_EQ(unfolded + "\n", expected);
    }
}

// A value that is not UTF-8 (sixty continuation octets in a row) still folds
// at 75 octets instead of looking for a character start forever.
TEST(VCardWrite, FoldsOctetsThatAreNotUtf8) {
    // The line is 5 + 200 = 205 octets with no octet that starts a character. This forces folds at
    // the octet limit instead of at a character start.
    const std::string line = "NOTE:" + std::string(200, '\x80');
    const std::string folded = exchange::foldLine(line);
    std::string unfolded;
    for (std::size_t start = 0; start < folded.size();) {
        const std::size_t end = folded.find("\r\n", start);
        ASSERT_LE(end - start, 75u);
        // Every line after the first drops its leading space. The first line is taken whole.
        unfolded += folded.substr(start == 0 ? 0 : start + 1, end - start - (start == 0 ? 0 : 1));
        start = end + 2;
    }
    EXPECT_EQ(unfolded, line);
}

// The parameter is the vCard version written and then read back.
class RoundTrip : public testing::TestWithParam<VCardVersion> {};

TEST_P(RoundTrip, GivesEveryValueBack) {
    const std::vector<Card> cards = nastyCards();
    // The cards are written and then read back with our own reader, so every field value and UID
    // must survive the round trip.
    const std::vector<Card> back = readBack(written(cards, GetParam()));
    ASSERT_EQ(back.size(), cards.size());
    // The names are in the same order as nastyCards(), so names[i] labels cards[i].
    const auto names = exchangetest::nastyCards();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(names[i].first);
        // gtest builds the text after << only when the check fails, so front() runs only when
        // extras is not empty.
        EXPECT_TRUE(back[i].extras.empty()) << back[i].extras.front();
        for (std::size_t f = 0; f < store::kFieldCount; ++f)
            EXPECT_EQ(back[i].fields.values[f], cards[i].fields.values[f])
                << store::kColumnNames[f];
        EXPECT_EQ(back[i].uid, cards[i].uid);
    }
}

// vobject, an independent reader, finds each value in its property.
TEST_P(RoundTrip, VobjectReadsOurFile) {
    // The expected JSON lists the version and each card's fields and UID. The helper script's
    // "vcard-read" check returns 0 when vobject finds each value in its property, and the script's
    // output is shown otherwise.
    const testsupport::TempFolder folder;
    const std::vector<Card> cards = nastyCards();
    exchangetest::writeFile(folder.path() / "out.vcf", written(cards, GetParam()));
    std::string expected = "{\"version\": ";
    expected += GetParam() == VCardVersion::V4 ? "\"4.0\"" : "\"3.0\"";
    expected += ", \"cards\": [";
    for (std::size_t i = 0; i < cards.size(); ++i)
        expected += (i ? ", " : "") + exchangetest::json(cards[i].fields, cards[i].uid);
    exchangetest::writeFile(folder.path() / "expected.json", expected + "]}");
    std::string output;
    EXPECT_EQ(exchangetest::runCheck({"vcard-read", (folder.path() / "out.vcf").string(),
                                      (folder.path() / "expected.json").string()},
                                     output),
              0)
        << output;
}

// The parameter names become v4 and v3.
INSTANTIATE_TEST_SUITE_P(VCard, RoundTrip, testing::Values(VCardVersion::V4, VCardVersion::V3),
                         [](const auto& info) {
                             return info.param == VCardVersion::V4 ? "v4" : "v3";
                         });

// vobject writes 3.0 with its own folding, escaping and parameter style.
TEST(VCardRead, ReadsWhatVobjectWrote) {
    // The spec tells the script what vobject is to write. The second card's long name makes
    // vobject fold the FN line.
    const testsupport::TempFolder folder;
    exchangetest::writeFile(folder.path() / "spec.json", R"({"cards": [
      {"fn": "Marie Curie", "n": ["Curie", "Marie"],
       "tel": [[["WORK", "VOICE"], "+33 1 44 27 00 00"], [["CELL"], "+33 6 00 00 00 01"],
               [["FAX", "WORK"], "+33 1 44 27 00 02"], [["HOME"], "+33 1 00 00 00 03"]],
       "email": [[["INTERNET", "PREF"], "marie@example.fr"], [["INTERNET"], "m.curie@example.org"]],
       "adr": [[["HOME"], "11 rue Pierre et Marie Curie", "Paris", "", "75005", "France"]],
       "note": "Nobel 1903, 1911; physics\\chemistry\nsecond line", "url": "https://example.fr/marie",
       "uid": "curie-1867", "org": ["Institut du Radium", "Laboratoire"], "bday": "1867-11-07",
       "photo": 8},
      {"fn": "\u05e9\u05dc\u05d5\u05dd \ud83d\ude00 a very long name that vobject has to fold across more than one line of the file",
       "tel": [[["CELL"], "+972 50 000 0000"]]}
    ]})");
    std::string output;
    ASSERT_EQ(exchangetest::runCheck({"vcard-write", (folder.path() / "spec.json").string(),
                                      (folder.path() / "vobject.vcf").string()},
                                     output),
              0)
        << output;
    // The file is read with our reader exactly as vobject wrote it.
    const std::vector<Card> cards = readBack(exchangetest::readFile(folder.path() / "vobject.vcf"));
    ASSERT_EQ(cards.size(), 2u);
    // vobject writes BDAY before EMAIL and ORG.
    EXPECT_EQ(
        cards[0].recordWithExtras(),
        (AddressRecord{{"Marie Curie", "11 rue Pierre et Marie Curie\r\n75005 Paris\r\nFrance",
                        "+33 1 44 27 00 00", "+33 1 00 00 00 03", "+33 1 44 27 00 02",
                        "marie@example.fr", "https://example.fr/marie",
                        "Nobel 1903, 1911; physics\\chemistry\r\nsecond line\r\n"
                        "Birthday: 7 November 1867\r\nEmail: m.curie@example.org\r\n"
                        "Organization: Institut du Radium, Laboratoire\r\n"
                        "Mobile: +33 6 00 00 00 01"}}));
    EXPECT_EQ(cards[0].uid, "curie-1867");
    // The spec's photo is counted once as left out.
    EXPECT_EQ(cards[0].binaryValuesLeftOut, 1);
    // Our reader must unfold vobject's folds back into the one name.
    EXPECT_EQ(cards[1].fields[store::Field::Name],
              "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x98\x80 a very long name that vobject has "
              "to fold across more than one line of the file");
    EXPECT_EQ(cards[1].fields[store::Field::Home], "+972 50 000 0000");
}

}  // namespace

namespace {

// Splits on CR LF and sorts, so two notes compare without regard to line order. Example: "a\r\nb"
// gives "a", then "b" (end clamped to size 4), then stops at start 6. An empty text gives one
// empty line.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find("\r\n", start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// other is the Other value of the card. v4Lines and v3Lines must each appear as whole content
// lines in that version's file.
struct LabelledCase {
    const char* what;
    std::string other;
    std::vector<std::string> v4Lines;  // content lines the 4.0 export holds
    std::vector<std::string> v3Lines;
};

class LabelledLinesTest : public testing::TestWithParam<LabelledCase> {};

// An export writes each labelled line of Other as its property and the rest
// as NOTE; importing the export gives every line back.
TEST_P(LabelledLinesTest, GoBackToTheirProperties) {
    // Because Work, Home and Email are filled, labelled numbers and emails cannot take those
    // fields and must be written as lines of their own.
    const LabelledCase& c = GetParam();
    // Work, Home and Email are taken, so that further ones stay lines.
    const Card card{
        {{"Ann Lee", "", "1", "2", "", "ann@example.org", "", c.other}}, {}, "urn:uuid:a", 0};
    for (const VCardVersion version : {VCardVersion::V4, VCardVersion::V3}) {
        const std::string file = written({card}, version);
        // The surrounding CR LF pins each expected text to a whole content line.
        for (const std::string& line : version == VCardVersion::V4 ? c.v4Lines : c.v3Lines)
            EXPECT_NE(file.find("\r\n" + line + "\r\n"), std::string::npos)
                << c.what << ": " << line << " not in\n"
                << file;
        const std::vector<Card> back = readBack(file);
        ASSERT_EQ(back.size(), 1u);
        // An export writes NOTE apart from the labelled properties, so the lines return in a
        // different order. Comparing sorted lines checks only that each one comes back.
        EXPECT_EQ(linesOf(back[0].recordWithExtras()[store::Field::Other]), linesOf(c.other))
            << c.what;
    }
}

// Note lines are joined into one NOTE with \n. Text after a known label that is no date, such as
// "sometime", stays in the note. Unknown or lower-case labels stay note. 3.0 writes X-ANNIVERSARY.
// "tea\; and" becomes tea\\\; because the backslash and the semicolon are each escaped.
INSTANTIATE_TEST_SUITE_P(
    VCardWrite, LabelledLinesTest,
    testing::Values(
        LabelledCase{"numbers, dates and groups",
                     "met at a party\r\nMobile: +44 7700 900000\r\nBirthday: 3 February\r\n"
                     "Anniversary: 1 June 2010\r\nGroups: Family, Book club",
                     {"TEL;TYPE=cell:+44 7700 900000", "BDAY:--02-03", "ANNIVERSARY:2010-06-01",
                      "CATEGORIES:Family,Book club", "NOTE:met at a party"},
                     {"TEL;TYPE=CELL:+44 7700 900000", "BDAY:--02-03", "X-ANNIVERSARY:2010-06-01",
                      "CATEGORIES:Family,Book club", "NOTE:met at a party"}},
        LabelledCase{
            "labels amid the note, text that is no date stays",
            "first\r\nTitle: Head of tea\\; and cake\r\nBirthday: sometime\r\nlast",
            {"TITLE:Head of tea\\\\\\; and cake", "NOTE:first\\nBirthday: sometime\\nlast"},
            {"TITLE:Head of tea\\\\\\; and cake", "NOTE:first\\nBirthday: sometime\\nlast"}},
        LabelledCase{"e-mail by kind, organisation, pager",
                     "Email (work): ann@work.example\r\nOrganization: Acme, Inc.\r\nPager: 555",
                     {"EMAIL;TYPE=work:ann@work.example", "ORG:Acme\\, Inc.", "TEL;TYPE=pager:555"},
                     {"EMAIL;TYPE=WORK,INTERNET:ann@work.example", "ORG:Acme\\, Inc.",
                      "TEL;TYPE=PAGER:555"}},
        LabelledCase{"unknown labels are note",
                     "Boat: +1 555\r\nmobile: lower case",
                     {"NOTE:Boat: +1 555\\nmobile: lower case"},
                     {"NOTE:Boat: +1 555\\nmobile: lower case"}}),
    [](const testing::TestParamInfo<LabelledCase>& info) {
        // The cases are named by index because their `what` texts hold spaces.
        return "Case" + std::to_string(info.index);
    });

}  // namespace
