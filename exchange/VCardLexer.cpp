/*
 * Turns a vCard byte stream into content lines, each unfolded, split into group, name and
 * parameters, and with its value decoded to UTF-8. next() drives the work: peek() hands out one
 * physical line at a time from chunk_, take() appends it to text_, and continuation lines are
 * joined until the content line is complete. parseHead() then reads the head, and the value goes
 * through quoted-printable decoding, a charset conversion, or Windows-1252 reading. pending_ is a
 * view into chunk_, so every peeked line must be taken before peek() reads a new chunk.
 * readChunk() stops at kLargestCardBytes, and refuseIfTooLong() then throws.
 */
#include "exchange/VCardLexer.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "exchange/CardLimits.h"
#include "exchange/ReadError.h"
#include "exchange/Text.h"

namespace exchange {

namespace {

// The UTF-8 byte-order mark. peek() skips it at the start of the stream, and parseHead() refuses
// it anywhere else.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only ASCII letters, digits, '-' and '_' belong to a name. parseHead() also accepts '.' as the
// group separator, so any other byte, including a non-ASCII one, ends the name.
bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

std::string excerpt(std::string_view text) {
    // An error message shows at most 40 bytes, quoted, with "..." before the closing quote when
    // the text is longer.
    constexpr std::size_t kLength = 40;
    std::string shown(text.substr(0, kLength));
    // Cutting at 40 bytes can split a multi-byte character. Its leading bytes are dropped so that
    // asUtf8 does not read the whole excerpt as Windows-1252.
    while (!shown.empty() && !text::isUtf8(shown) &&
           (static_cast<unsigned char>(shown.back()) & 0x80))
        shown.pop_back();
    return "\"" + text::asUtf8(shown) + (text.size() > kLength ? "...\"" : "\"");
}

// RFC 6868: ^n is a line break, ^' a double quote, ^^ a caret.
std::string decodeCaret(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A caret in the last position, or one followed by any other character, is copied as
        // written. "^^n" gives "^n" because the pair is consumed first.
        if (value[i] == '^' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == 'n' || next == 'N') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == '\'' || next == '^') {
                out += next == '\'' ? '"' : '^';
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// Returns -1 for a non-hex character, so that decodeQuotedPrintable leaves that "=" alone.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Soft line breaks are already joined; "=XX" becomes the byte, a stray "="
// stays as written.
std::string decodeQuotedPrintable(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Both hex digits must follow the "=": "=41" gives 'A', while "=4" at the end or "=G1"
        // stays as written.
        if (value[i] == '=' && i + 2 < value.size()) {
            const int high = hexDigit(value[i + 1]);
            const int low = hexDigit(value[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// The comparison ignores case through upper(). ASCII is a subset of UTF-8, so it takes the same
// path.
bool isUtf8Name(std::string_view charset) {
    const std::string name = text::upper(charset);
    return name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII";
}

// All of these names, ISO-8859-1 included, are read with the Windows-1252 table of
// fromWindows1252.
bool isWesternName(std::string_view charset) {
    const std::string name = text::upper(charset);
    return name == "ISO-8859-1" || name == "LATIN1" || name == "WINDOWS-1252" || name == "CP1252" ||
           name == "ISO8859-1";
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Converts `bytes` from `charset` to UTF-8. Octets that are no character of
// the charset become U+FFFD each, and `damaged` is set; the charset is never
// swapped for another. Throws ReadError when the charset is unknown.
std::string convert(std::string_view bytes, const std::string& charset, std::size_t line,
                    bool& damaged) {
    // Valid bytes are returned unchanged. Otherwise validUtf8 replaces each stray octet and the
    // line is marked damaged.
    if (isUtf8Name(charset)) {
        if (text::isUtf8(bytes)) return std::string(bytes);
        damaged = true;
        return text::validUtf8(bytes);
    }
    if (isWesternName(charset)) return text::fromWindows1252(bytes);
    // iconv_open takes the target first. An unknown source charset gives (iconv_t)-1.
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw ReadError(
            line, 0,
            "the character set " + charset + " is unknown; export the file again as UTF-8");
    // The descriptor is closed with iconv_close on every way out of the function.
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    // iconv takes a non-const char** for its input, so the bytes are copied into a string it may
    // advance through.
    std::string in(bytes);
    std::string out;
    std::array<char, 4096> buffer{};
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    // Each pass converts into a 4096-byte buffer and appends whatever was written. When no input
    // is left at the start of a pass, the call with null input ends the conversion and flushes its
    // state.
    while (true) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = inLeft == 0 ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                               : iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // errno is saved at once, before the append can change it.
        const int error = errno;
        out.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        // E2BIG only means the buffer was full. Its contents are already appended, so the next
        // pass continues with an empty buffer.
        if (error == E2BIG) continue;
        // EILSEQ, or EINVAL for a sequence cut short at the end.
        damaged = true;
        // Exactly one input octet is skipped per error, so a bad two-byte sequence gives two
        // U+FFFD.
        out += kReplacement;
        ++inPtr;
        --inLeft;
        // Resets the conversion state so that the next octet starts a fresh sequence.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// valueStart is the index in the unfolded text just past the colon. quotedPrintable is set when an
// ENCODING parameter's first value is QUOTED-PRINTABLE.
struct Parsed {
    std::size_t valueStart = 0;
    bool quotedPrintable = false;
};

// Splits "group.NAME;PARAM=a,"b";BARE:value" into `line`'s name and
// parameters and tells where the value begins.
Parsed parseHead(std::string_view text, ContentLine& line) {
    std::size_t pos = 0;
    while (pos < text.size() && (isNameChar(text[pos]) || text[pos] == '.')) ++pos;
    const std::string_view fullName = text.substr(0, pos);
    // The group is everything before the last dot: "a.b.TEL" gives group "a.b" and name "TEL".
    const std::size_t dot = fullName.rfind('.');
    const std::string_view name =
        dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
    // This check runs before the general one, because the mark's bytes are not name characters and
    // would otherwise produce the vaguer message.
    if (text.starts_with(kByteOrderMark))
        throw ReadError(line.lineNumber, 0,
                        "a byte-order mark stands before this line, as at the start of a file; "
                        "the file may be several files joined (for instance with cat). Import "
                        "them one at a time, or remove the mark (the bytes EF BB BF)");
    if (name.empty() || pos == text.size() || (text[pos] != ';' && text[pos] != ':'))
        throw ReadError(line.lineNumber, 0,
                        excerpt(text) +
                            " is not a vCard property (NAME:value); the line may be "
                            "damaged or the file may not be a vCard file");
    line.group =
        dot == std::string_view::npos ? std::string() : std::string(fullName.substr(0, dot));
    line.name = text::upper(name);
    // The line's parameters are overwritten in place, so that their vectors
    // keep their memory from line to line.
    std::size_t count = 0;
    // Each call reuses the next existing Parameter and clears its values; its name is set later.
    // Entries left over from a longer previous line are dropped by the resize after the loop.
    const auto nextParameter = [&]() -> Parameter& {
        if (count == line.parameters.size()) line.parameters.emplace_back();
        Parameter& parameter = line.parameters[count++];
        parameter.values.clear();
        return parameter;
    };
    Parsed parsed;
    while (pos < text.size() && text[pos] == ';') {
        ++pos;
        std::size_t end = pos;
        while (end < text.size() && text[end] != '=' && text[end] != ';' && text[end] != ':') ++end;
        // Spaces around a parameter name are ignored, and the name is compared in upper case.
        const std::string_view written = text::trim(text.substr(pos, end - pos));
        const std::string paramName = text::upper(written);
        pos = end;
        const bool bare = pos == text.size() || text[pos] != '=';
        // An empty bare parameter, as in ";;" or "; :", adds no entry.
        if (bare && paramName.empty()) continue;
        Parameter& parameter = nextParameter();
        if (!bare) {
            ++pos;
            while (true) {
                std::string_view value;
                // A quoted value runs to the next double quote, with no escapes, so commas,
                // semicolons and colons inside it are kept. A missing closing quote throws.
                if (pos < text.size() && text[pos] == '"') {
                    const std::size_t close = text.find('"', pos + 1);
                    if (close == std::string_view::npos)
                        throw ReadError(line.lineNumber, 0,
                                        "a quoted parameter of " + line.name + " is not closed");
                    value = text.substr(pos + 1, close - pos - 1);
                    pos = close + 1;
                } else {
                    // An unquoted value ends at ',', ';' or ':', so a colon inside a value needs
                    // quotes.
                    std::size_t stop = pos;
                    while (stop < text.size() && text[stop] != ',' && text[stop] != ';' &&
                           text[stop] != ':')
                        ++stop;
                    value = text.substr(pos, stop - pos);
                    pos = stop;
                }
                // Caret decoding runs only when the value holds a '^'. A value that is not UTF-8
                // is then read as Windows-1252.
                std::string& decoded = parameter.values.emplace_back(
                    value.find('^') == std::string_view::npos ? std::string(value)
                                                              : decodeCaret(value));
                if (!text::isUtf8(decoded)) decoded = text::fromWindows1252(decoded);
                // A comma starts another value of the same parameter: "TYPE=home,work" gives two
                // values.
                if (pos < text.size() && text[pos] == ',') {
                    ++pos;
                    continue;
                }
                break;
            }
            parameter.name = paramName;
        } else {
            // 2.1 names a type or an encoding without "TYPE=" or "ENCODING=".
            const bool encoding = paramName == "QUOTED-PRINTABLE" || paramName == "BASE64" ||
                                  paramName == "8BIT" || paramName == "7BIT";
            parameter.name = encoding ? "ENCODING" : "TYPE";
            // A type keeps its case: Android puts labels of the user's own
            // there ("X-Hytte").
            parameter.values.emplace_back(encoding ? paramName : std::string(written));
        }
        // Only the first ENCODING value is checked, and case is ignored.
        if (parameter.name == "ENCODING" && !parameter.values.empty() &&
            text::upper(parameter.values.front()) == "QUOTED-PRINTABLE")
            parsed.quotedPrintable = true;
    }
    line.parameters.resize(count);
    // The loop ends at a byte other than ';'. That byte must be the colon, which excludes, for
    // instance, text right after a closing quote.
    if (pos >= text.size() || text[pos] != ':')
        throw ReadError(
            line.lineNumber, 0,
            "the property " + line.name +
                " has no colon between its name and its value; the line may be damaged");
    parsed.valueStart = pos + 1;
    return parsed;
}

}  // namespace

// block_ is allocated once at kBlockSize and refilled in place.
VCardLexer::VCardLexer(std::istream& in) : in_(in), block_(kBlockSize, '\0') {}

bool VCardLexer::readChunk() {
    // The buffer of a large line is given back rather than kept for the
    // next, short one.
    if (chunk_.capacity() > kKeptCapacity) chunk_ = std::string();
    chunk_.clear();
    chunkTooLong_ = false;
    bool any = false;
    for (;;) {
        if (blockPos_ == blockEnd_) {
            // Reads straight from the stream buffer, so the istream's state flags are neither
            // checked nor set.
            const std::streamsize got = in_.rdbuf()->sgetn(block_.data(), kBlockSize);
            blockPos_ = 0;
            blockEnd_ = got > 0 ? static_cast<std::size_t>(got) : 0;
            if (blockEnd_ == 0) {
                // At the end of the stream the last line has no line end, and `any` tells whether
                // this chunk got any bytes.
                chunkEndsWithLf_ = false;
                return any;
            }
        }
        any = true;
        const char* start = block_.data() + blockPos_;
        // Searches only the unused part of the block, block_[blockPos_, blockEnd_).
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', blockEnd_ - blockPos_));
        const std::size_t length =
            lf ? static_cast<std::size_t>(lf - start) : blockEnd_ - blockPos_;
        // The chunk keeps what it holds so far and is marked; blockPos_ stays where it is.
        if (chunk_.size() + length > kLargestCardBytes) {
            // The rest is never read: next() refuses the line.
            chunkTooLong_ = true;
            chunkEndsWithLf_ = false;
            return true;
        }
        chunk_.append(start, length);
        // The LF is consumed but not stored; a CR before it stays in chunk_ for peek() to find.
        blockPos_ += length + (lf ? 1 : 0);
        // Without an LF the block is used up, and the loop reads the next block and keeps
        // appending.
        if (lf) {
            chunkEndsWithLf_ = true;
            return true;
        }
    }
}

void VCardLexer::refuseIfTooLong(std::size_t line) const {
    // tooLong_ covers a chunk that was cut off. The size test covers a content line that passed
    // the limit by joining many folded lines.
    if (!tooLong_ && text_.size() <= kLargestCardBytes) return;
    throw ReadError(line, 0,
                    "the card is larger than the " + largestCardInWords() +
                        " a card may hold; split the value, or leave this card out");
}

bool VCardLexer::peek() {
    // Repeated peeks return the same line until take() consumes it.
    if (havePending_) return true;
    if (chunkDone_) {
        // The line end is found with memchr over a block of the stream; the
        // CRs of CR LF and CR-only line ends are found in the chunk.
        if (!readChunk()) return false;
        chunkPos_ = 0;
        chunkDone_ = false;
        // Only the first chunk of the stream may begin with the byte-order mark.
        if (atStart_) {
            atStart_ = false;
            if (std::string_view(chunk_).starts_with(kByteOrderMark))
                chunkPos_ = kByteOrderMark.size();
        }
    }
    const std::string_view rest = std::string_view(chunk_).substr(chunkPos_);
    // For example, a chunk "A\rB" read up to an LF gives "A" ending "\r" first, then "B" ending
    // "\n". A chunk "A\r" gives "A" ending "\r\n", because its CR came just before the LF.
    const std::size_t cr = rest.find('\r');
    if (cr == std::string_view::npos) {
        pending_ = rest;
        pendingEnd_ = chunkEndsWithLf_ ? "\n" : "";
        chunkDone_ = true;
    } else if (cr + 1 == rest.size()) {
        pending_ = rest.substr(0, cr);
        pendingEnd_ = chunkEndsWithLf_ ? "\r\n" : "\r";
        chunkDone_ = true;
    } else {
        pending_ = rest.substr(0, cr);
        pendingEnd_ = "\r";
        chunkPos_ += cr + 1;
    }
    havePending_ = true;
    return true;
}

void VCardLexer::take(std::string* raw, std::size_t skip) {
    // The mark sticks for the whole content line, so refuseIfTooLong() still sees it after later
    // lines are taken.
    tooLong_ = tooLong_ || chunkTooLong_;
    // `skip` drops the leading space or tab of a folded line, while the raw copy keeps it.
    text_.append(pending_.substr(skip));
    if (raw) {
        raw->append(pending_);
        raw->append(pendingEnd_);
    }
    havePending_ = false;
    ++lineNumber_;
}

bool VCardLexer::next(ContentLine& line, Raw raw) {
    // Raw::Skip passes null, so take() copies nothing into line.raw.
    std::string* const rawText = raw == Raw::Keep ? &line.raw : nullptr;
    line.raw.clear();
    line.damaged = false;
    // Blank and whitespace-only physical lines are taken and skipped, and text_ is reset before
    // each try. lineNumber_ then holds the 1-based number of the line that starts the content
    // line.
    do {
        if (!peek()) return false;
        text_.clear();
        tooLong_ = false;
        line.raw.clear();
        take(rawText);
    } while (text::trim(text_).empty());
    line.lineNumber = lineNumber_;

    // Folded lines continue with a space or a tab, which unfolding removes.
    refuseIfTooLong(line.lineNumber);
    // A line that does not start with a space or tab stays pending and begins the next content
    // line.
    while (peek() && !pending_.empty() && (pending_[0] == ' ' || pending_[0] == '\t')) {
        take(rawText, 1);
        refuseIfTooLong(line.lineNumber);
    }
    const Parsed parsed = parseHead(text_, line);
    if (parsed.quotedPrintable) {
        // A quoted-printable value continues after a soft line break: "=" at
        // the end of the line; never into the card's end.
        while (text_.size() > parsed.valueStart && text_.back() == '=' && peek() &&
               !text::trim(pending_).empty() &&
               !text::equalsIgnoreCase(text::trim(pending_), "END:VCARD")) {
            text_.pop_back();
            take(rawText);
            refuseIfTooLong(line.lineNumber);
        }
        // A soft line break with nothing after it ends the value.
        if (text_.size() > parsed.valueStart && text_.back() == '=') text_.pop_back();
    }
    const std::string_view value = std::string_view(text_).substr(parsed.valueStart);
    const Parameter* charset = line.parameter("CHARSET");
    // A CHARSET with values converts the bytes. Quoted-printable bytes with no charset are kept as
    // UTF-8 when valid and read as Windows-1252 otherwise.
    if (parsed.quotedPrintable || (charset && !charset->values.empty())) {
        const std::string bytes =
            parsed.quotedPrintable ? decodeQuotedPrintable(value) : std::string(value);
        line.value = charset && !charset->values.empty()
                         ? convert(bytes, charset->values.front(), line.lineNumber, line.damaged)
                         : text::asUtf8(bytes);
    } else if (text::isUtf8(value)) {
        // erase() moves the value to the front before the buffer moves into line.value. text_ then
        // starts over empty and small.
        if (text_.capacity() > kKeptCapacity) {
            // A large value takes the buffer along instead of a copy of it.
            text_.erase(0, parsed.valueStart);
            line.value = std::move(text_);
            text_ = std::string();
        } else {
            line.value.assign(value);
        }
    } else {
        // A value that is not UTF-8 and names no charset is read as Windows-1252.
        line.value = text::fromWindows1252(value);
    }
    return true;
}

}  // namespace exchange
