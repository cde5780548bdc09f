// Single-card files, as a vdir holds them: what is read from them, and how
// they are rewritten so that a phone's data survives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/CardFile.h"
#include "exchange/ReadError.h"

namespace {

using store::AddressRecord;
using store::Field;

// As a phone writes it: a photo, a mobile number, a labelled e-mail in a
// group, properties Corvello has no field for, a note.
const std::string kPhoneCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Phone//Contacts 1.0//EN\r\n"
    "UID:phone-1\r\n"
    "N:Mobile;Bob;;;\r\n"
    "FN:Bob Mobile\r\n"
    "TEL;TYPE=CELL;TYPE=pref:+44 7700 900123\r\n"
    "item1.EMAIL;TYPE=INTERNET:bob@example.org\r\n"
    "item1.X-ABLabel:_$!<Other>!$_\r\n"
    "EMAIL;TYPE=WORK:bob@work.example\r\n"
    "ORG:Example Ltd.;Sales\r\n"
    "BDAY:1990-04-01\r\n"
    "NOTE:likes tea\\, not coffee\r\n"
    "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk\r\n"
    " +M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\r\n"
    "X-SOCIALPROFILE;TYPE=twitter:https://example.org/bob\r\n"
    "END:VCARD\r\n";

// Splits at each CRLF without unfolding, so a continuation line such as the photo's second line
// stays a line of its own. A final CRLF adds no empty entry, and text after the last CRLF is kept:
// "A\r\nB" gives {"A", "B"}.
std::vector<std::string> physicalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// The lines of `before` that are not in `after`, and the other way round.
std::pair<std::vector<std::string>, std::vector<std::string>> difference(const std::string& before,
                                                                         const std::string& after) {
    // Tests membership only, so a line that merely moved, or occurs a different number of times in
    // each text, counts as unchanged; each result keeps the order of its own text.
    auto gone = physicalLines(before);
    auto added = physicalLines(after);
    std::vector<std::string> onlyBefore, onlyAfter;
    for (const auto& line : gone) {
        if (std::find(added.begin(), added.end(), line) == added.end()) onlyBefore.push_back(line);
    }
    for (const auto& line : added) {
        if (std::find(gone.begin(), gone.end(), line) == gone.end()) onlyAfter.push_back(line);
    }
    return {onlyBefore, onlyAfter};
}

// What the phone's card shows in Other: its note, then one labelled line for
// each property without a field, as an import shows them.
const std::string kPhoneOther =
    "likes tea, not coffee\r\nEmail (work): bob@work.example\r\n"
    "Organization: Example Ltd., Sales\r\nBirthday: 1 April 1990\r\n"
    "Twitter: https://example.org/bob";

TEST(CardFileTest, PhoneCardGivesItsFieldsAndItsOtherPropertiesAsLabelledLines) {
    const auto file = exchange::readCardFile(kPhoneCard);
    EXPECT_EQ(file.uid, "phone-1");
    // Name comes from FN, not from the parts of N.
    EXPECT_EQ(file.fields[Field::Name], "Bob Mobile");
    // The mobile number is the card's only number: it fills Home.
    EXPECT_EQ(file.fields[Field::Home], "+44 7700 900123");
    EXPECT_EQ(file.fields[Field::Work], "");
    // Of the two addresses, the grouped one fills Email; the WORK one goes to Other as "Email
    // (work)".
    EXPECT_EQ(file.fields[Field::Email], "bob@example.org");
    // Tracing kPhoneOther: NOTE turns \, into a comma, ORG joins its parts with ", ", BDAY
    // 1990-04-01 becomes "1 April 1990", and the twitter profile is labelled Twitter. PHOTO,
    // PRODID and X-ABLabel show up in no field.
    EXPECT_EQ(file.fields[Field::Other], kPhoneOther);
}

// removedLines and addedLines are compared with difference(), so each lists lines in the order
// they stand in the original or the patched file.
struct PatchCase {
    const char* what;
    Field field;
    const char* value;
    std::vector<std::string> removedLines;
    std::vector<std::string> addedLines;
};

class PatchTest : public testing::TestWithParam<PatchCase> {};

// Only the changed field's lines change; every other line, photo included,
// stays byte for byte, and the file reads back as the new values.
TEST_P(PatchTest, RewritesOnlyTheChangedFieldsLines) {
    const auto& c = GetParam();
    const auto file = exchange::readCardFile(kPhoneCard);
    AddressRecord values = file.fields;
    values[c.field] = c.value;
    // Every field but one keeps the value it was read with, so any line outside that field's own
    // lines that changes makes the comparisons fail.
    const auto patched = exchange::patchCardFile(file, values);
    const auto [removed, added] = difference(kPhoneCard, patched);
    EXPECT_EQ(removed, c.removedLines) << c.what << "\n" << patched;
    EXPECT_EQ(added, c.addedLines) << c.what << "\n" << patched;
    // Reading the patched bytes back must give the whole new record, not only the changed field.
    EXPECT_EQ(exchange::readCardFile(patched).fields, values) << c.what;
    EXPECT_TRUE(patched.ends_with("END:VCARD\r\n"));
}

// A name change rewrites both N, in its given-name part, and FN. In the note case Other keeps its
// labelled lines as read, so only NOTE changes, with ";" escaped as "\;" and the CRLF as "\n".
INSTANTIATE_TEST_SUITE_P(Cases, PatchTest,
                         testing::Values(PatchCase{"name: FN and N follow",
                                                   Field::Name,
                                                   "Robert Mobile",
                                                   {"N:Mobile;Bob;;;", "FN:Bob Mobile"},
                                                   {"N:Mobile;Robert;;;", "FN:Robert Mobile"}},
                                         PatchCase{"mobile edited stays a mobile",
                                                   Field::Home,
                                                   "+44 7700 900999",
                                                   {"TEL;TYPE=CELL;TYPE=pref:+44 7700 900123"},
                                                   {"TEL;TYPE=CELL;TYPE=pref:+44 7700 900999"}},
                                         PatchCase{"mobile cleared goes",
                                                   Field::Home,
                                                   "",
                                                   {"TEL;TYPE=CELL;TYPE=pref:+44 7700 900123"},
                                                   {}},
                                         PatchCase{"grouped e-mail keeps its group",
                                                   Field::Email,
                                                   "bob@new.example",
                                                   {"item1.EMAIL;TYPE=INTERNET:bob@example.org"},
                                                   {"item1.EMAIL;TYPE=INTERNET:bob@new.example"}},
                                         PatchCase{"note escaped as text",
                                                   Field::Other,
                                                   "tea; milk\r\nno sugar\r\nEmail (work): "
                                                   "bob@work.example\r\nOrganization: Example "
                                                   "Ltd., Sales\r\nBirthday: 1 April "
                                                   "1990\r\nTwitter: https://example.org/bob",
                                                   {"NOTE:likes tea\\, not coffee"},
                                                   {"NOTE:tea\\; milk\\nno sugar"}}),
                         [](const testing::TestParamInfo<PatchCase>& info) {
                             // Names are built from the index because GoogleTest accepts only
                             // letters, digits and underscores in them, and `what` has spaces.
                             return "Case" + std::to_string(info.index);
                         });

struct OtherCase {
    const char* what;
    std::string other;  // Other as edited in the book
    std::vector<std::string> removedLines;
    std::vector<std::string> addedLines;
    std::string readBack;  // Other as the patched file gives it back
};

class OtherEditTest : public testing::TestWithParam<OtherCase> {};

// Each labelled line stands for its property: edited, removed or added in
// Other, exactly that property changes, and nothing is written twice.
TEST_P(OtherEditTest, ChangesExactlyThatProperty) {
    const auto& c = GetParam();
    const auto file = exchange::readCardFile(kPhoneCard);
    AddressRecord values = file.fields;
    // Only Other changes, yet its labelled lines are matched against the file's properties, so
    // editing, removing or adding one acts on ORG, BDAY, EMAIL, TITLE or the profile line.
    values[Field::Other] = c.other;
    const auto patched = exchange::patchCardFile(file, values);
    const auto [removed, added] = difference(kPhoneCard, patched);
    EXPECT_EQ(removed, c.removedLines) << c.what << "\n" << patched;
    EXPECT_EQ(added, c.addedLines) << c.what << "\n" << patched;
    // readBack can differ from other in order. In the birthday case the edited line comes back in
    // the file's order, and a title added at the top comes back last.
    EXPECT_EQ(exchange::readCardFile(patched).fields[Field::Other], c.readBack) << c.what;
}

// Replaces the first occurrence only; if `from` is absent, find gives npos and replace throws
// std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// An edited organisation rewrites only the ORG line. A birthday that is no date cannot stay a
// BDAY, so its line goes and "Birthday: soon" is appended to the note; it reads back right after
// the note text. Clearing Other removes NOTE and every property it had a labelled line for, while
// PHOTO and the other lines stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, OtherEditTest,
    testing::Values(
        OtherCase{"edited organisation",
                  replaced(kPhoneOther, "Example Ltd., Sales", "Acme"),
                  {"ORG:Example Ltd.;Sales"},
                  {"ORG:Acme"},
                  replaced(kPhoneOther, "Example Ltd., Sales", "Acme")},
        OtherCase{
            "edited birthday, lines in another order",
            "Birthday: 2 May 1991\r\n" + replaced(kPhoneOther, "\r\nBirthday: 1 April 1990", ""),
            {"BDAY:1990-04-01"},
            {"BDAY:1991-05-02"},
            replaced(kPhoneOther, "1 April 1990", "2 May 1991")},
        OtherCase{"removed e-mail and profile",
                  "likes tea, not coffee\r\nOrganization: Example Ltd., Sales\r\nBirthday: 1 April "
                  "1990",
                  {"EMAIL;TYPE=WORK:bob@work.example",
                   "X-SOCIALPROFILE;TYPE=twitter:https://example.org/bob"},
                  {},
                  "likes tea, not coffee\r\nOrganization: Example Ltd., Sales\r\nBirthday: 1 April "
                  "1990"},
        OtherCase{"added title, edited note",
                  replaced(kPhoneOther, "likes tea", "Title: Boss\r\nlikes green tea"),
                  {"NOTE:likes tea\\, not coffee"},
                  {"NOTE:likes green tea\\, not coffee", "TITLE:Boss"},
                  replaced(kPhoneOther, "likes tea", "likes green tea") + "\r\nTitle: Boss"},
        OtherCase{"a birthday that is no date goes to the note",
                  replaced(kPhoneOther, "1 April 1990", "soon"),
                  {"BDAY:1990-04-01", "NOTE:likes tea\\, not coffee"},
                  {"NOTE:likes tea\\, not coffee\\nBirthday: soon"},
                  "likes tea, not coffee\r\nBirthday: soon\r\nEmail (work): bob@work.example\r\n"
                  "Organization: Example Ltd., Sales\r\nTwitter: https://example.org/bob"},
        OtherCase{"everything cleared",
                  "",
                  {"EMAIL;TYPE=WORK:bob@work.example", "ORG:Example Ltd.;Sales", "BDAY:1990-04-01",
                   "NOTE:likes tea\\, not coffee",
                   "X-SOCIALPROFILE;TYPE=twitter:https://example.org/bob"},
                  {},
                  ""}),
    [](const testing::TestParamInfo<OtherCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST(CardFileTest, FieldWithoutLineGetsOneBeforeEnd) {
    const auto file = exchange::readCardFile(kPhoneCard);
    AddressRecord values = file.fields;
    values[Field::Fax] = "+44 20 7946 0999";
    values[Field::Address] = "1 High Street\r\nLondon";
    // kPhoneCard has no FAX or ADR line. The check below takes kPhoneCard less its last 11 bytes,
    // "END:VCARD\r\n", as a prefix of the patched file, so every original line stays in place and
    // the new ones sit just before END:VCARD.
    const auto patched = exchange::patchCardFile(file, values);
    const auto reread = exchange::readCardFile(patched);
    EXPECT_EQ(reread.fields, values);
    // The mobile still fills Home; the new lines are all before END:VCARD.
    EXPECT_TRUE(patched.starts_with(kPhoneCard.substr(0, kPhoneCard.size() - 11))) << patched;
}

TEST(CardFileTest, VersionFourCardGetsVersionFourLines) {
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Dana\r\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\r\n"
        "END:VCARD\r\n";
    const auto file = exchange::readCardFile(card);
    AddressRecord values = file.fields;
    // The card has no work TEL or ADR, so lines are added in the form its VERSION:4.0 asks for.
    // The cell TEL given as a tel: URI keeps filling Home and stays as written.
    values[Field::Work] = "+1 555 0199";
    values[Field::Address] = "1 Main St\r\nSpringfield";
    const auto patched = exchange::patchCardFile(file, values);
    EXPECT_EQ(exchange::readCardFile(patched).fields, values) << patched;
    EXPECT_NE(patched.find("TEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\r\n"), std::string::npos);
    EXPECT_EQ(patched.find("LABEL:"), std::string::npos) << "4.0 keeps the label in ADR";
}

struct SyntaxCase {
    const char* what;
    const char* line;  // the field's line in the file
    Field field;
    const char* value;     // the field's new value
    const char* expected;  // the line as patched
};

class PatchSyntaxTest : public testing::TestWithParam<SyntaxCase> {};

// A rewritten line is valid vCard: its parameters written again as RFC 6868
// requires, a TEL given as a URI still a URI or else text.
TEST_P(PatchSyntaxTest, RewrittenLineIsValid) {
    const auto& c = GetParam();
    // Wraps the one line in a minimal 4.0 card with only FN, so the field's line is the only one
    // that can change.
    const std::string card =
        std::string("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Dana\r\n") + c.line + "\r\nEND:VCARD\r\n";
    const auto file = exchange::readCardFile(card);
    AddressRecord values = file.fields;
    values[c.field] = c.value;
    const auto patched = exchange::patchCardFile(file, values);
    // The CRLFs on both sides make the match a whole physical line, not part of a longer one.
    EXPECT_NE(patched.find(std::string("\r\n") + c.expected + "\r\n"), std::string::npos)
        << c.what << "\n"
        << patched;
    EXPECT_EQ(exchange::readCardFile(patched).fields, values) << c.what;
}

// Inside a parameter value, "^'" stands for a double quote, "^^" for a caret and "^n" for a line
// break. The surrounding quotes are dropped in the first two cases but kept when the value holds
// ':', ';' or ',', so the colon does not end the parameters and the list stays one value. A tel:
// URI stays one only while the new number has no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchSyntaxTest,
    testing::Values(
        SyntaxCase{"quotes in a parameter stay escaped", "NOTE;X-NOTE=\"say ^'hi^'\":old",
                   Field::Other, "new", "NOTE;X-NOTE=say ^'hi^':new"},
        SyntaxCase{"caret and line break in a parameter", "NOTE;X-A=\"a^^b^nc\":old", Field::Other,
                   "new", "NOTE;X-A=a^^b^nc:new"},
        SyntaxCase{"a parameter with a colon stays quoted", "EMAIL;X-SRC=\"a:b;c\":a@example.org",
                   Field::Email, "b@example.org", "EMAIL;X-SRC=\"a:b;c\":b@example.org"},
        SyntaxCase{"a quoted list stays one value", "TEL;TYPE=\"work,voice\":+44 20 7946 0000",
                   Field::Work, "+44 20 7946 1111", "TEL;TYPE=\"work,voice\":+44 20 7946 1111"},
        SyntaxCase{"a number that fits a tel: URI stays a URI",
                   "TEL;VALUE=uri;TYPE=work:tel:+44-20-7946-0000", Field::Work, "+44-20-7946-1111",
                   "TEL;VALUE=uri;TYPE=work:tel:+44-20-7946-1111"},
        SyntaxCase{"a number with spaces becomes text: VALUE=uri goes",
                   "TEL;VALUE=uri;TYPE=work:tel:+44-20-7946-0000", Field::Work, "+44 20 7946 1111",
                   "TEL;TYPE=work:+44 20 7946 1111"}),
    [](const testing::TestParamInfo<SyntaxCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST(CardFileTest, QuotedPrintableLineIsRewrittenAsPlainText) {
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ott;Anna\r\nFN:Anna Ott\r\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Gr=C3=BC=C3=9Fe=0D=0A=\r\nzweite Zeile\r\n"
        "END:VCARD\r\n";
    // The "=" ending the NOTE's first physical line is a soft break that joins it to the next
    // line, and =0D=0A decodes to the CRLF in the value.
    const auto file = exchange::readCardFile(card);
    EXPECT_EQ(file.fields[Field::Other], "Grüße\r\nzweite Zeile");
    AddressRecord values = file.fields;
    values[Field::Other] = "Grüße";
    // The rewritten NOTE drops ENCODING and CHARSET and holds the decoded text.
    const auto patched = exchange::patchCardFile(file, values);
    EXPECT_NE(patched.find("NOTE:Grüße\r\n"), std::string::npos) << patched;
    EXPECT_EQ(exchange::readCardFile(patched).fields, values);
}

// newCardFile writes a whole card from a UID and a record. Here the values mix separators, quotes,
// backslashes, right-to-left text, a tab after a line break and a 5000-character run, and each
// must survive a write and a read unchanged, together with the UID.
TEST(CardFileTest, NewFileReadsBackAsTheBooksValues) {
    AddressRecord values;
    values[Field::Name] = "Zoë, \"the\" Ünicode; \\ 🙂";
    values[Field::Address] = "1 High Street\r\nLondon\r\nUnited Kingdom";
    values[Field::Work] = "+44 20 7946 0001";
    values[Field::Home] = "+44 20 7946 0002";
    values[Field::Fax] = "+44 20 7946 0003";
    values[Field::Email] = "zoe@example.org";
    values[Field::Website] = "https://example.org/a,b;c";
    values[Field::Other] = "line one\r\n\tline two: עברית\r\n" + std::string(5000, 'x');
    const auto bytes = exchange::newCardFile("urn:uuid:1234", values);
    const auto file = exchange::readCardFile(bytes);
    EXPECT_EQ(file.fields, values);
    EXPECT_EQ(file.uid, "urn:uuid:1234");
}

// Each input must throw ReadError: empty bytes, a line that is no vCard, a card without END:VCARD,
// and two complete cards in one file.
TEST(CardFileTest, FilesThatAreNotOneCardAreErrors) {
    for (const std::string bytes : {"", "hello\r\n", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No end\r\n",
                                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\nBEGIN:"
                                    "VCARD\r\nVERSION:3.0\r\nFN:B\r\n"
                                    "END:VCARD\r\n"}) {
        EXPECT_THROW(exchange::readCardFile(bytes), exchange::ReadError) << bytes;
    }
}

}  // namespace
