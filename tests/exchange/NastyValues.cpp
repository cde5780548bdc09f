/*
 * Builds the list of awkward cards declared in NastyValues.h. Seven of its nine entries go through
 * everywhere(), which copies one string into every field of a record, so a writer meets the same
 * hard value in each column. The last two spell out all eight fields: one with a different value
 * in each, and one with only a name.
 */
#include "tests/exchange/NastyValues.h"

namespace exchangetest {

namespace {

store::AddressRecord everywhere(const std::string& value) {
    store::AddressRecord record;
    record.values.fill(value);
    return record;
}

std::string longValue() {
    // Multi-byte characters at every offset, so that folds fall inside them.
    const std::string piece = "ab\xE2\x82\xAC\xF0\x9F\x98\x80,;\\:\r\n\t\"^";
    // The loop stops at the first length of at least 100000 bytes. The piece is 18 bytes, so 5555
    // copies give 99990 and the 5556th brings the value to 100008.
    std::string value;
    while (value.size() < 100000) value += piece;
    return value;
}

}  // namespace

std::vector<std::pair<std::string, store::AddressRecord>> nastyCards() {
    return {
        {"separators", everywhere("Smith, John; \"Jr.\" \\ back\\slash \\n: colon")},
        {"line breaks", everywhere("first\r\nsecond\r\n\r\nfourth\r\n")},
        {"tabs and spaces", everywhere("  \ttabbed\tvalue  ")},
        {"outside the BMP", everywhere("\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xF0\xA0\x80\x80")},
        {"right to left",
         everywhere(
             "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 12")},
        {"carets and quotes", everywhere("^n ^^ ^' \"quoted\" =41 =")},
        {"100,000 characters", everywhere(longValue())},
        {"one value a field",
         store::AddressRecord{{"Ada Lovelace", "12 St James's Square\r\nLondon SW1Y 4JH",
                               "+44 20 7946 0001", "+44 20 7946 0002", "+44 20 7946 0003",
                               "ada@example.org", "https://example.org/ada?a=1,b=2",
                               "Countess\r\nMathematician"}}},
        {"only a name", store::AddressRecord{{"Nobody Else", "", "", "", "", "", "", ""}}},
    };
}

}  // namespace exchangetest
