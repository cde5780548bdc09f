// Telling a file's kind by its first bytes.
#include <gtest/gtest.h>

#include <string>

#include "exchange/Sniff.h"
#include "tests/exchange/Python.h"
#include "tests/support/TempFolder.h"

namespace {

using exchange::SourceKind;

// Each sample goes through both entry points. Samples that hold NUL octets are built with an
// explicit length, because the const char* constructor would stop at the first NUL. For example,
// the jet sample is 4 + 15 + 5 = 24 octets. The name becomes the gtest parameter name, so it may
// hold only letters, digits and underscores.
struct Sample {
    const char* name;
    std::string bytes;
    SourceKind kind;
};

class SniffTest : public testing::TestWithParam<Sample> {};

// sniff on the bytes in memory and sniffFile on the same bytes on disk must give the same kind for
// every sample. A mismatch shows that sniffFile looks at different bytes than sniff does.
TEST_P(SniffTest, TellsTheKind) {
    const Sample& sample = GetParam();
    EXPECT_EQ(exchange::sniff(sample.bytes), sample.kind);
    const testsupport::TempFolder folder;
    // Each test gets its own TempFolder, so the fixed file name "source" cannot collide between
    // samples.
    exchangetest::writeFile(folder.path() / "source", sample.bytes);
    EXPECT_EQ(exchange::sniffFile(folder.path() / "source"), sample.kind);
}

// The cases pin these rules. A byte-order mark, blank lines and lower case still count as vCard. A
// NUL inside a value keeps CSV as CSV. A comma found only on the second line still gives Unknown.
// Nothing but a mark and whitespace gives Empty. UTF-16 is recognised from its mark or, without
// one, from alternating NUL octets in either order.
INSTANTIATE_TEST_SUITE_P(
    Sniff, SniffTest,
    testing::Values(
        Sample{"jet", std::string("\0\1\0\0Standard Jet DB\0\1\0\0\0", 24), SourceKind::Access},
        Sample{"ace", std::string("\0\1\0\0Standard ACE DB\0\2\0\0\0", 24), SourceKind::Access},
        Sample{"vcard", "BEGIN:VCARD\r\nVERSION:4.0\r\n", SourceKind::VCard},
        Sample{"vcard_bom_blank_lines_lower_case", "\xEF\xBB\xBF\r\n\n  begin:vcard\nfn:x\n",
               SourceKind::VCard},
        Sample{"csv_ours", "\xEF\xBB\xBFName,Address,Work,Home,Fax,Email,Website,Other\r\n",
               SourceKind::Csv},
        Sample{"csv_one_line", "First Name,Last Name", SourceKind::Csv},
        Sample{"sqlite", std::string("SQLite format 3\0", 16), SourceKind::Unknown},
        Sample{"text_without_comma", "hello\nworld, later\n", SourceKind::Unknown},
        Sample{"nul_in_a_value", std::string("a,b\0c", 5), SourceKind::Csv},
        Sample{"vcard_with_nul_in_a_value",
               std::string("BEGIN:VCARD\r\nVERSION:4.0\r\nNOTE:a\0b\r\nEND:VCARD\r\n", 45),
               SourceKind::VCard},
        Sample{"empty", "", SourceKind::Empty},
        Sample{"blank_lines_after_bom", "\xEF\xBB\xBF\r\n \n\t", SourceKind::Empty},
        Sample{"utf16_le_bom",
               std::string("\xFF\xFE"
                           "B\0E\0",
                           6),
               SourceKind::Utf16},
        Sample{"utf16_be_bom", std::string("\xFE\xFF\0B\0E", 6), SourceKind::Utf16},
        Sample{"utf16_le_without_bom", std::string("N\0a\0m\0e\0,\0", 10), SourceKind::Utf16},
        Sample{"utf16_be_without_bom", std::string("\0B\0E\0G\0I\0N", 10), SourceKind::Utf16}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that does not exist gives Unknown, not Empty, and sniffFile returns instead of throwing.
TEST(Sniff, MissingFileIsUnknown) {
    const testsupport::TempFolder folder;
    EXPECT_EQ(exchange::sniffFile(folder.path() / "missing"), SourceKind::Unknown);
}

}  // namespace
