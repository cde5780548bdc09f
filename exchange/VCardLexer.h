#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

#include "exchange/ContentLine.h"

namespace exchange {

// Splits a vCard stream into content lines, one at a time, never holding more
// than one content line. Accepts CRLF, LF-only and CR-only line ends, folds
// with a space or a tab, a UTF-8 byte-order mark at the start, any letter
// case, 2.1 quoted-printable values with soft line breaks ("=" at the line
// end; never into END:VCARD), and CHARSET parameters (values are converted to
// UTF-8 from the charset they name, never another; octets that are no
// characters of it become U+FFFD and mark the line damaged; a value that is
// not valid UTF-8 and names no charset is read as Windows-1252). Blank lines
// are skipped.
class VCardLexer {
public:
    explicit VCardLexer(std::istream& in);

    // Whether next() fills ContentLine::raw; a reader that only maps the
    // lines to cards leaves it empty and saves copying every line.
    enum class Raw { Keep, Skip };

    // Reads the next content line into `line`; false at the end of the
    // stream. Throws ReadError (card 0; the reader adds the card number) on a
    // line with no name or no colon, or a CHARSET that is unknown.
    bool next(ContentLine& line, Raw raw = Raw::Keep);

private:
    // Reads the next physical line into pending_ (its text) and pendingEnd_
    // (its line end); false at the end of the stream.
    bool peek();
    // Reads the stream up to the next LF into chunk_; false at its end. A
    // line longer than the largest card is cut there and marked.
    bool readChunk();
    // Throws ReadError, naming `line`, once the content line being read has
    // grown past the largest card.
    void refuseIfTooLong(std::size_t line) const;
    // Appends the pending line to text_ (without its first `skip` octets)
    // and, whole, to `raw` unless it is null.
    void take(std::string* raw, std::size_t skip = 0);

    static constexpr std::size_t kBlockSize = 1 << 16;
    static constexpr std::size_t kKeptCapacity = 1 << 20;

    std::istream& in_;
    std::string block_;  // bytes read from the stream, block_[blockPos_, blockEnd_) not yet used
    std::size_t blockPos_ = 0;
    std::size_t blockEnd_ = 0;
    std::size_t lineNumber_ = 0;  // physical lines taken so far
    bool atStart_ = true;
    std::string chunk_;  // text up to the next LF; may hold several CR-ended lines
    std::size_t chunkPos_ = 0;
    bool chunkEndsWithLf_ = false;
    bool chunkDone_ = true;
    bool chunkTooLong_ = false;  // chunk_ was cut at the largest card
    bool tooLong_ = false;       // text_ holds part of such a chunk
    bool havePending_ = false;
    std::string_view pending_;     // within chunk_
    std::string_view pendingEnd_;  // "\r\n", "\n", "\r" or "" at the end of the stream
    std::string text_;             // the content line being unfolded
};

}  // namespace exchange
