// CSV: our export read by Python's csv module and by our reader, the layouts
// of other programs' exports, and broken files.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/Csv.h"
#include "exchange/ReadError.h"
#include "tests/exchange/NastyValues.h"
#include "tests/exchange/Python.h"
#include "tests/support/TempFolder.h"

namespace {

using exchange::Card;
using exchange::CsvLayout;
using exchange::CsvReader;
using store::AddressRecord;

// The JSON check below expects kColumnNames as the first row, so the writer's output starts with a
// header row followed by one row per nastyCards entry.
std::string exported() {
    std::ostringstream out;
    exchange::CsvWriter writer(out);
    for (const auto& [name, record] : exchangetest::nastyCards()) writer.write(record);
    return out.str();
}

// Python's csv module is the independent reader here: the script run by runCheck compares the
// parsed rows with expected.json and returns 0 only when they match, and its output is printed on
// failure.
TEST(CsvWrite, PythonsCsvModuleReadsEveryCell) {
    const testsupport::TempFolder folder;
    exchangetest::writeFile(folder.path() / "out.csv", exported());
    // Expected JSON has the shape {"rows": [[header cells], [record cells], ...]}, with cells in
    // field order; the closing "]}" is added when the file is written.
    std::string expected = "{\"rows\": [[";
    for (std::size_t f = 0; f < store::kFieldCount; ++f)
        expected += (f ? ", " : "") + exchangetest::json(store::kColumnNames[f]);
    expected += "]";
    for (const auto& [name, record] : exchangetest::nastyCards()) {
        expected += ", [";
        for (std::size_t f = 0; f < store::kFieldCount; ++f)
            expected += (f ? ", " : "") + exchangetest::json(record.values[f]);
        expected += "]";
    }
    exchangetest::writeFile(folder.path() / "expected.json", expected + "]}");
    std::string output;
    // "csv-read" selects the check, and the two paths are the CSV file and the expected JSON.
    EXPECT_EQ(exchangetest::runCheck({"csv-read", (folder.path() / "out.csv").string(),
                                      (folder.path() / "expected.json").string()},
                                     output),
              0)
        << output;
}

// Reading our own export must detect the Corvello layout from its header, give each record back
// field for field with no extras, and then report that no card is left.
TEST(CsvWrite, RoundTripGivesEveryValueBack) {
    std::istringstream in(exported());
    CsvReader reader(in);
    EXPECT_EQ(reader.layout(), CsvLayout::Corvello);
    for (const auto& [name, record] : exchangetest::nastyCards()) {
        SCOPED_TRACE(name);
        Card card;
        // ASSERT stops this case at the first missing card, rather than comparing an empty card.
        ASSERT_TRUE(reader.next(card));
        EXPECT_EQ(card.fields, record);
        EXPECT_TRUE(card.extras.empty());
    }
    Card card;
    EXPECT_FALSE(reader.next(card));
}

// records are compared after recordWithExtras, so values from columns outside the eight fields are
// expected inside Other.
struct Layout {
    const char* name;
    std::string file;
    CsvLayout layout;
    std::vector<AddressRecord> records;  // with the extras in Other
};

// The header ends with a comma, giving an empty last column; the data rows also end with a comma
// to match it.
const std::string kThunderbirdHeader =
    "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,"
    "Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,"
    "Home City,Home State,Home ZipCode,Home Country,Work Address,Work Address 2,Work City,"
    "Work State,Work ZipCode,Work Country,Job Title,Department,Organization,Web Page 1,"
    "Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,Custom 2,Custom 3,Custom 4,Notes,\r\n";

// The British spellings (County, Post Code, Organisation) and LF-only line ends must still be read
// as the Thunderbird layout.
const std::string kThunderbirdUkHeader =
    "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,"
    "Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,"
    "Home City,Home County,Home Post Code,Home Country,Work Address,Work Address 2,Work City,"
    "Work County,Work Post Code,Work Country,Job Title,Department,Organisation,Web Page 1,"
    "Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,Custom 2,Custom 3,Custom 4,Notes\n";

const std::string kGoogleHeader =
    "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last "
    "Name,Name Prefix,Name Suffix,Nickname,File As,Organization Name,Organization Title,"
    "Organization Department,Birthday,Notes,Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,"
    "E-mail 2 - Label,E-mail 2 - Value,Phone 1 - Label,Phone 1 - Value,Phone 2 - Label,"
    "Phone 2 - Value,Address 1 - Label,Address 1 - Formatted,Address 1 - Street,Address 1 - "
    "City,Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country,"
    "Address 1 - Extended Address,Website 1 - Label,Website 1 - Value\r\n";

const std::string kGoogleOldHeader =
    "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,Additional Name Yomi,"
    "Family Name Yomi,Name Prefix,Name Suffix,Initials,Nickname,Short Name,Maiden Name,Birthday,"
    "Gender,Location,Billing Information,Directory Server,Mileage,Occupation,Hobby,Sensitivity,"
    "Priority,Subject,Notes,Group Membership,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,"
    "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Address 1 - Type,Address 1 - Formatted,"
    "Address 1 - Street,Address 1 - City,Address 1 - PO Box,Address 1 - Region,Address 1 - "
    "Postal Code,Address 1 - Country,Address 1 - Extended Address,Organization 1 - Type,"
    "Organization 1 - Name,Organization 1 - Title,Website 1 - Type,Website 1 - Value\r\n";

// In the first case, Birth Year/Month/Day 1972,1,3 becomes "Birthday: 3 January 1972" in Other,
// and the quoted Notes keep their own line break. In the second case the Work Phone is empty, so
// Mobile 555-2000 fills the third field and Home 555-1000 fills the fourth. In the Google cases,
// dates such as 1906-12-09 become "9 December 1906", and in Labels the myContacts group is dropped
// while Navy is kept. The last case has a byte-order mark, lower-case reordered headers, an empty
// line and an all-empty row; only two records come back, and "x""y" unescapes to x"y.
std::vector<Layout> layouts() {
    return {
        {"thunderbird",
         kThunderbirdHeader +
             "John,Doe,John Doe,,john.doe@example.com,jd@example.org,,123-45678,,555-0100,,"
             "876-54321,,,,,,,1 Work Rd,Floor 2,Springfield,IL,62701,USA,Facility Manager,,"
             "Does Company,http://doe.example,,1972,1,3,,,,,\"Likes tea,\r\nnot coffee\",\r\n",
         CsvLayout::Thunderbird,
         {{{"John Doe", "1 Work Rd\r\nFloor 2\r\nSpringfield, IL 62701\r\nUSA", "123-45678",
            "876-54321", "555-0100", "john.doe@example.com", "http://doe.example",
            "Likes tea,\r\nnot coffee\r\nBirthday: 3 January 1972\r\nSecondary Email: "
            "jd@example.org\r\nJob Title: Facility Manager\r\nOrganization: Does Company"}}}},
        {"thunderbird_uk_spelling_lf_only",
         kThunderbirdUkHeader +
             "Rory,Williams,,,rory@example.com,,,,555-1000,,555-5000,555-2000,12 Leadworth Lane,"
             "Flat B,Leadworth,Gloucestershire,GL1 2AB,UK,1 Tardis Way,,London,,SW1A 1AA,UK,Nurse,"
             ",Leadworth Hospital,,,,,,,,,,\n",
         CsvLayout::Thunderbird,
         {{{"Rory Williams",
            "12 Leadworth Lane\r\nFlat B\r\nLeadworth\r\nGloucestershire\r\nGL1 2AB\r\nUK",
            "555-2000", "555-1000", "", "rory@example.com", "",
            "Address (work): 1 Tardis Way, London, SW1A 1AA, UK\r\nPager: 555-5000\r\nJob Title: "
            "Nurse\r\nOrganisation: Leadworth Hospital"}}}},
        {"google_current",
         kGoogleHeader +
             "Grace,Brewster,Hopper,,,,,,Amazing Grace,,US Navy,Rear Admiral,,1906-12-09,,,"
             "* myContacts ::: Navy,* Work,grace@navy.example,Other,grace@example.com,Mobile,"
             "+1 555 0199 ::: +1 555 0198,Work Fax,+1 555 0100,Work,\"1 Main St\nArlington, VA "
             "22201\nUSA\",1 Main St,Arlington,,VA,22201,USA,,,https://example.com/grace\r\n",
         CsvLayout::Google,
         {{{"Grace Brewster Hopper", "1 Main St\r\nArlington, VA 22201\r\nUSA", "+1 555 0198",
            "+1 555 0199", "+1 555 0100", "grace@navy.example", "https://example.com/grace",
            "Email (Other): grace@example.com\r\nGroups: Navy\r\nOrganization: US "
            "Navy\r\nTitle: Rear Admiral\r\nNickname: Amazing Grace\r\nBirthday: 9 December "
            "1906"}}}},
        {"google_older",
         kGoogleOldHeader +
             "Ada Lovelace,Ada,,Lovelace,,,,,,,,,,,1815-12-10,,,,,,,,,,,Poet of science,"
             "* My Contacts,* Home,ada@example.org,Home,+44 20 7946 0000,Work,+44 20 7946 0001,"
             "Home,,12 St James's Square,London,,,SW1Y 4JH,UK,,,Analytical Engines,,,\r\n",
         CsvLayout::GoogleOld,
         {{{"Ada Lovelace", "12 St James's Square\r\nLondon\r\nSW1Y 4JH\r\nUK", "+44 20 7946 0001",
            "+44 20 7946 0000", "", "ada@example.org", "",
            "Poet of science\r\nOrganization: Analytical Engines\r\nBirthday: 10 December 1815"}}}},
        {"ours_reordered_lower_case_with_blank_rows",
         "\xEF\xBB\xBF"
         "email,name,other\r\n\r\na@example.org,A,\"x\"\"y\"\r\n,,\r\n,B,\r\n",
         CsvLayout::Corvello,
         {{{"A", "", "", "", "", "a@example.org", "", "x\"y"}},
          {{"B", "", "", "", "", "", "", ""}}}},
    };
}

class CsvLayoutTest : public testing::TestWithParam<Layout> {};

// Each field is compared on its own, and a mismatch names the 1-based row and the column, rather
// than printing two whole records.
TEST_P(CsvLayoutTest, MapsToTheEightFields) {
    const Layout& layout = GetParam();
    std::istringstream in(layout.file);
    CsvReader reader(in);
    EXPECT_EQ(reader.layout(), layout.layout);
    std::vector<AddressRecord> records;
    // recordWithExtras folds the card's extras into Other, so the result matches the shape of
    // layout.records.
    for (Card card; reader.next(card);) records.push_back(card.recordWithExtras());
    ASSERT_EQ(records.size(), layout.records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        for (std::size_t f = 0; f < store::kFieldCount; ++f)
            EXPECT_EQ(records[i].values[f], layout.records[i].values[f])
                << "row " << i + 1 << " " << store::kColumnNames[f];
}

// The case name becomes the test name, which is why the names use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(CsvRead, CsvLayoutTest, testing::ValuesIn(layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// line is the line the error must name; for CSV the card number is always expected to be 0.
struct Broken {
    const char* name;
    std::string file;
    std::size_t line;
    std::string says;
};

class CsvBrokenTest : public testing::TestWithParam<Broken> {};

TEST_P(CsvBrokenTest, NamesTheLine) {
    const Broken& broken = GetParam();
    try {
        std::istringstream in(broken.file);
        CsvReader reader(in);
        // The loop only drains the reader; a broken file must throw before or during it.
        for (Card card; reader.next(card);) {
        }
        FAIL() << "no error";
    } catch (const exchange::ReadError& error) {
        EXPECT_EQ(error.line(), broken.line) << error.what();
        EXPECT_EQ(error.card(), 0u);
        EXPECT_NE(std::string(error.what()).find(broken.says), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    CsvRead, CsvBrokenTest,
    testing::Values(
        Broken{"unclosed_quote", "Name,Other\nA,\"one\nB,two\n", 2, "no closing quote"},
        Broken{"text_after_quote", "Name,Other\nA,b\r\n\"C\"d,e\n", 3, "follows the closing quote"},
        Broken{"too_many_cells", "Name,Other\nA,\"multi\nline\"\nB,c,d\n", 4, "3 cells"},
        Broken{"unknown_header", "Vorname,Nachname\nA,B\n", 1, "first row"},
        Broken{"empty", "", 1, "empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// A cell's own line breaks come back as they were, whichever they are.
TEST(CsvRead, KeepsEachCellsLineBreaks) {
    // The values cover a lone LF, a lone CR, CRLF, and a mix of all three, so that no line-break
    // form is normalised to another.
    const std::vector<std::string> values = {"lone\nline feed", "lone\rreturn", "both\r\nends",
                                             "mixed\n\r\r\n"};
    std::ostringstream out;
    exchange::CsvWriter writer(out);
    for (const std::string& value : values) {
        AddressRecord record;
        // fill puts the same value into all eight fields, so every column of the row carries it.
        record.values.fill(value);
        writer.write(record);
    }
    std::istringstream in(out.str());
    CsvReader reader(in);
    for (const std::string& value : values) {
        Card card;
        ASSERT_TRUE(reader.next(card));
        AddressRecord expected;
        expected.values.fill(value);
        EXPECT_EQ(card.fields, expected);
    }
}

// The header is mapped once: a row of a file with tens of thousands of
// numbered columns is read in time linear in its size (it was quadratic,
// about 19 s for this file).
TEST(CsvRead, ManyColumnsTakeLinearTime) {
    // 10000 groups of four columns plus three leading columns give 40003 header cells, enough for
    // per-row header lookups to show up as a timing failure.
    constexpr int kGroups = 10000;
    std::string header = "First Name,Last Name,Labels";
    std::string row = "Ann,Lee,";
    for (int i = 1; i <= kGroups; ++i) {
        const std::string n = std::to_string(i);
        header += ",Phone " + n + " - Type,Phone " + n + " - Value,E-mail " + n +
                  " - Value,Custom " + n + " - Value";
        // Each group's cells are the type Mobile, the number n, the address a<n>@example.org and
        // the custom value c<n>.
        row += ",Mobile," + n + ",a" + n + "@example.org,c" + n;
    }
    std::istringstream in(header + "\r\n" + row + "\r\n");
    // The timing covers construction, where the header is read and mapped, as well as the first
    // row.
    const auto start = std::chrono::steady_clock::now();
    CsvReader reader(in);
    Card card;
    ASSERT_TRUE(reader.next(card));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(card.fields[store::Field::Email], "a1@example.org");
    // Each group has three values (phone, e-mail and custom; the Type cell is a label), and all
    // but three of them are expected in extras; the first e-mail is one of those mapped to a
    // field.
    EXPECT_EQ(card.extras.size(), 3u * kGroups - 3);
    EXPECT_LT(took, std::chrono::seconds(3));
}

}  // namespace

namespace {

// The same Google row saved with semicolons and with tabs (as spreadsheets
// in many locales save CSV) reads as with commas; a separator inside quotes
// does not count.
TEST(CsvRead, TakesSemicolonsAndTabsAsSeparators) {
    // The separator must be detected from the file itself, since the same rows are read with each
    // of the three.
    for (const std::string separator : {",", ";", "\t"}) {
        const auto row = [&](std::vector<std::string> cells) {
            std::string line;
            for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? separator : "") + cells[i];
            return line + "\r\n";
        };
        // The fourth header cell is quoted and contains all three separators, so it must stay one
        // column whichever separator is in use. It is not a known column, so its value comes back
        // in extras as "header: value".
        std::istringstream in(row({"First Name", "Last Name", "E-mail 1 - Value",
                                   "\"Notes, long; with\ttabs\"", "Labels"}) +
                              row({"Ann", "Lee", "ann@example.org", "\"a, b; c\"", ""}));
        CsvReader reader(in);
        Card card;
        // The separator's character code is printed because a tab would not be visible in the
        // failure message.
        ASSERT_TRUE(reader.next(card)) << int(separator[0]);
        EXPECT_EQ(card.fields[store::Field::Name], "Ann Lee") << int(separator[0]);
        EXPECT_EQ(card.fields[store::Field::Email], "ann@example.org") << int(separator[0]);
        EXPECT_EQ(card.extras, std::vector<std::string>{"Notes, long; with\ttabs: a, b; c"})
            << int(separator[0]);
    }
}

// Outlook's header (92 columns), with the defaults Outlook writes into every
// row.
const std::string kOutlookHeader =
    "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business Street,"
    "Business Street 2,Business Street 3,Business City,Business State,Business Postal Code,"
    "Business Country/Region,Home Street,Home Street 2,Home Street 3,Home City,Home State,"
    "Home Postal Code,Home Country/Region,Other Street,Other Street 2,Other Street 3,Other City,"
    "Other State,Other Postal Code,Other Country/Region,Assistant's Phone,Business Fax,"
    "Business Phone,Business Phone 2,Callback,Car Phone,Company Main Phone,Home Fax,Home Phone,"
    "Home Phone 2,ISDN,Mobile Phone,Other Fax,Other Phone,Pager,Primary Phone,Radio Phone,"
    "TTY/TDD Phone,Telex,Account,Anniversary,Assistant's Name,Billing Information,Birthday,"
    "Business Address PO Box,Categories,Children,Directory Server,E-mail Address,E-mail Type,"
    "E-mail Display Name,E-mail 2 Address,E-mail 2 Type,E-mail 2 Display Name,E-mail 3 Address,"
    "E-mail 3 Type,E-mail 3 Display Name,Gender,Government ID Number,Hobby,Home Address PO Box,"
    "Initials,Internet Free Busy,Keywords,Language,Location,Manager's Name,Mileage,Notes,"
    "Office Location,Organizational ID Number,Other Address PO Box,Priority,Private,Profession,"
    "Referred By,Sensitivity,Spouse,User 1,User 2,User 3,User 4,Web Page\r\n";

TEST(CsvRead, ReadsOutlooksLayout) {
    std::vector<std::string> cells(92);
    // set finds a column's index by walking the header from one comma (or the final CR) to the
    // next. The column must be present in kOutlookHeader, because the loop has no other exit.
    const auto set = [&](std::string_view column, std::string value) {
        std::size_t index = 0;
        for (std::size_t start = 0;; ++index) {
            const std::size_t comma = kOutlookHeader.find_first_of(",\r", start);
            if (std::string_view(kOutlookHeader).substr(start, comma - start) == column) break;
            start = comma + 1;
        }
        cells[index] = std::move(value);
    };
    // These are the defaults Outlook writes into every row; the expected record below shows that
    // none of them reaches Other.
    for (const std::string_view column : {"Anniversary", "Birthday"}) set(column, "0/0/00");
    set("Gender", "Unspecified");
    set("Priority", "Normal");
    set("Sensitivity", "Normal");
    set("Private", "False");
    set("E-mail Type", "SMTP");
    set("First Name", "Ann");
    set("Last Name", "Lee");
    set("Company", "Acme");
    set("Business Street", "1 Main St");
    set("Business City", "Hillsborough");
    set("Business State", "CA");
    set("Business Postal Code", "94010");
    set("Business Country/Region", "United States");
    set("Business Phone", "+1 650 555 0100");
    set("Mobile Phone", "+1 650 555 0101");
    set("Home Phone", "+1 650 555 0102");
    set("Pager", "+1 650 555 0103");
    set("E-mail Address", "ann@example.org");
    set("E-mail 2 Address", "ann@home.example");
    set("Web Page", "https://example.org");
    set("Notes", "met at a fair");
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "," : "") + cells[i];
    std::istringstream in(kOutlookHeader + row + "\r\n");
    CsvReader reader(in);
    EXPECT_EQ(reader.layout(), CsvLayout::Outlook);
    Card card;
    ASSERT_TRUE(reader.next(card));
    // The business address is joined with CRLF as "City, State Postcode", and the two phones
    // without a field of their own, the second e-mail and the company go to Other after the notes.
    EXPECT_EQ(card.recordWithExtras(),
              (AddressRecord{{"Ann Lee", "1 Main St\r\nHillsborough, CA 94010\r\nUnited States",
                              "+1 650 555 0100", "+1 650 555 0102", "", "ann@example.org",
                              "https://example.org",
                              "met at a fair\r\nMobile: +1 650 555 0101\r\nPager: +1 650 555 "
                              "0103\r\nEmail: ann@home.example\r\nOrganization: Acme"}}));
}

// A header of no layout it knows names those it knows and says what to do.
TEST(CsvRead, UnknownLayoutNamesTheKnownOnes) {
    // The header is semicolon-separated and in German, and matches none of the known layouts.
    std::istringstream in("Vorname;Nachname\r\nAnn;Lee\r\n");
    try {
        // The constructor reads and maps the header, so an unknown layout throws here, before any
        // row is read.
        CsvReader reader(in);
        FAIL() << "no error";
    } catch (const exchange::ReadError& error) {
        const std::string what = error.what();
        // The message must name every layout the reader knows, as well as vCard as another way in.
        for (const char* part : {"Thunderbird's", "Google Contacts'", "Outlook's", "vCard (.vcf)"})
            EXPECT_NE(what.find(part), std::string::npos) << what;
    }
}

}  // namespace
