#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/Card.h"
#include "store/AddressRecord.h"

namespace exchange {

// What a writer makes of Other: one NOTE, or its lines with a known label as
// their properties (splitOther(), LabelledLines.h) and the rest as NOTE.
enum class Other { AsNote, LabelledLinesAsProperties };

enum class VCardVersion {
    V3,  // RFC 2426, for older readers
    V4,  // RFC 6350
};

// The unfolded content lines (no line end) for the eight fields of a card:
// FN (always, carrying Name exactly), N in 3.0 (its parts split from Name by
// followName(), the last word the family name),
// ADR with the whole Address as street and, in 4.0, as its LABEL parameter
// (3.0: a LABEL property beside it), TEL;TYPE=work,voice / home,voice / fax,
// EMAIL, URL, NOTE. Empty fields give no property (except FN, and N in 3.0).
// Every value is escaped as text; CR LF (or a lone CR or LF) becomes "\n".
std::vector<std::string> fieldLines(const store::AddressRecord& fields, VCardVersion version);

// Writes cards as vCard 3.0 or 4.0: no byte-order mark, CR LF line ends,
// folded lines. A card's UID is written when it has one; its extras are not
// written (they belong to Other once imported).
class VCardWriter {
public:
    VCardWriter(std::ostream& out, VCardVersion version,
                Other other = Other::LabelledLinesAsProperties);

    void write(const Card& card);

private:
    std::ostream& out_;
    VCardVersion version_;
    Other other_;
    std::string buffer_;  // one card, written at once; its memory is reused
    std::string line_;
};

}  // namespace exchange
