// A value stored with bytes that are not UTF-8 (a stray Latin-1 byte in a
// UTF-8 name) is written with U+FFFD for those bytes alone, in every format,
// so that the rest of the value reads back as it was, never as mojibake.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "exchange/Csv.h"
#include "exchange/VCardReader.h"
#include "exchange/VCardWriter.h"

namespace {

using exchange::Card;
using store::Field;

const std::string kStray = "Zo\xC3\xAB Caff\xE9";
const std::string kWritten = "Zo\xC3\xAB Caff\xEF\xBF\xBD";

Card viaVCard(const Card& card, exchange::VCardVersion version) {
    std::stringstream file;
    exchange::VCardWriter(file, version).write(card);
    exchange::VCardReader reader(file);
    Card back;
    EXPECT_TRUE(reader.next(back)) << file.str();
    return back;
}

Card viaCsv(const Card& card) {
    std::stringstream file;
    exchange::CsvWriter(file).write(card.fields);
    exchange::CsvReader reader(file);
    Card back;
    EXPECT_TRUE(reader.next(back)) << file.str();
    return back;
}

struct FormatCase {
    const char* format;
    std::function<Card(const Card&)> roundTrip;
};

class StrayByteTest : public testing::TestWithParam<FormatCase> {};

TEST_P(StrayByteTest, ComesBackAsReplacementCharacterAlone) {
    Card card;
    card.fields[Field::Name] = kStray;
    card.fields[Field::Other] = "ok\r\n\x80 and \xFF";
    card.fields[Field::Address] =
        "1 Stra\xDF"
        "e\r\nK\xC3\xB6ln";
    const Card back = GetParam().roundTrip(card);
    EXPECT_EQ(back.fields[Field::Name], kWritten);
    EXPECT_EQ(back.fields[Field::Other], "ok\r\n\xEF\xBF\xBD and \xEF\xBF\xBD");
    EXPECT_EQ(back.fields[Field::Address],
              "1 Stra\xEF\xBF\xBD"
              "e\r\nK\xC3\xB6ln");
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StrayByteTest,
    testing::Values(
        FormatCase{"vCard 3.0",
                   [](const Card& c) { return viaVCard(c, exchange::VCardVersion::V3); }},
        FormatCase{"vCard 4.0",
                   [](const Card& c) { return viaVCard(c, exchange::VCardVersion::V4); }},
        FormatCase{"CSV", viaCsv}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        std::string name;
        for (const char c : std::string(info.param.format)) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name;
    });

}  // namespace
