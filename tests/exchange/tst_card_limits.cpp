// Cards larger than the readers take are refused by their line and number,
// before they are held whole; the cards before them are read.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "exchange/CardLimits.h"
#include "exchange/Csv.h"
#include "exchange/ReadError.h"
#include "exchange/VCardReader.h"

namespace {

// A complete, well-formed card placed before every oversized one, so each case expects exactly one
// card to be read before the error.
const std::string kGoodCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Good\r\nEND:VCARD\r\n";
// One byte more than exchange::kLargestCardBytes, so a value made of it alone already puts its
// card over the limit.
const std::string kTooLong(exchange::kLargestCardBytes + 1, 'x');

// line and card are where the ReadError must point, and says is a fragment its message must
// contain.
struct TooLarge {
    const char* name;
    std::function<std::string()> file;
    bool csv;
    std::size_t line;
    std::size_t card;
    std::string says;
};

class CardLimitTest : public testing::TestWithParam<TooLarge> {};

TEST_P(CardLimitTest, RefusesTheCardByItsPlace) {
    const TooLarge& large = GetParam();
    std::istringstream in(large.file());
    std::size_t read = 0;
    try {
        exchange::Card card;
        if (large.csv) {
            exchange::CsvReader reader(in);
            while (reader.next(card)) ++read;
        } else {
            exchange::VCardReader reader(in);
            while (reader.next(card)) ++read;
        }
        // Reached only if the reader runs out of cards without throwing.
        FAIL() << "no error";
    } catch (const exchange::ReadError& error) {
        EXPECT_EQ(error.line(), large.line) << error.what();
        EXPECT_EQ(error.card(), large.card) << error.what();
        EXPECT_NE(std::string(error.what()).find(large.says), std::string::npos) << error.what();
    }
    // Checked after the catch: the good card ahead of the oversized one must have been read and
    // counted.
    EXPECT_EQ(read, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, CardLimitTest,
    testing::Values(
        TooLarge{"one_long_line",
                 [] { return kGoodCard + "BEGIN:VCARD\r\nNOTE:" + kTooLong + "\r\nEND:VCARD\r\n"; },
                 false, 6, 2, "larger than the 16 MB"},
        TooLarge{"folded_long_line",
                 [] {
                     std::string file = kGoodCard + "BEGIN:VCARD\r\nNOTE:x";
                     const std::string fold = "\r\n " + std::string(1000, 'y');
                     while (file.size() < exchange::kLargestCardBytes + (2 << 20)) file += fold;
                     return file + "\r\nEND:VCARD\r\n";
                 },
                 false, 6, 2, "larger than the 16 MB"},
        TooLarge{"many_lines",
                 [] {
                     std::string file = kGoodCard + "BEGIN:VCARD\r\nFN:Many\r\n";
                     // i runs from 0 through kMostCardLines inclusive, so the card gets one TEL
                     // line more than allowed.
                     for (std::size_t i = 0; i <= exchange::kMostCardLines; ++i)
                         file += "TEL:1\r\n";
                     return file + "END:VCARD\r\n";
                 },
                 false, 5, 2, "more than 100000 lines"},
        TooLarge{"csv_cell", [] { return "Name,Other\r\nGood,\r\nBig,\"" + kTooLong + "\"\r\n"; },
                 true, 3, 0, "more than the 16 MB"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
