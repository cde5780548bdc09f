/*
 * Byte and text helpers for reading contact files: UTF-8 checks and repair, conversion from
 * Windows-1252 and UTF-16 to UTF-8, line-break normalisation to CR LF, and ASCII-only case and
 * blank handling. isUtf8 and validUtf8 share sequenceAt, which decides what counts as a valid
 * sequence. fromWindows1252 and fromUtf16 encode through appendUtf8, and asUtf8 chooses between
 * keeping bytes and reinterpreting them.
 */
#include "exchange/Text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace exchange::text {

namespace {

// The length of the valid UTF-8 sequence at `i` (no overlong forms, no
// surrogates); 0 when the octets there do not make one.
std::size_t sequenceAt(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // The lead octet sets the length and its payload bits: 110xxxxx gives two, 1110xxxx three,
    // 11110xxx four. A lone continuation octet or 0xF8 and above gives 0.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms by the smallest code each length may carry: C0 80 decodes to 0, below
    // 0x80, so it gives 0. Leads F5 to F7 pass the mask but exceed 0x10FFFF.
    constexpr std::array<std::uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Mostly ASCII: eight octets at a time while no high bit is set.
        std::uint64_t word = 0;
        // memcpy reads the eight octets without any alignment demand, and the mask tests the high
        // bit of each.
        while (
            i + sizeof word <= bytes.size() &&
            (std::memcpy(&word, bytes.data() + i, sizeof word), (word & 0x8080808080808080) == 0))
            i += sizeof word;
        if (i >= bytes.size()) break;
        const std::size_t length = sequenceAt(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string validUtf8(std::string_view bytes) {
    if (isUtf8(bytes)) return std::string(bytes);
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size() + 8);
    // Each octet that starts no valid sequence becomes one U+FFFD, and reading resumes at the next
    // octet, so C3 41 gives U+FFFD then "A".
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = sequenceAt(bytes, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

namespace {

// Writes one to three octets, so it takes codes below 0x10000 only; fromUtf16 encodes its
// four-octet results itself.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Windows-1252 at 0x80..0x9F; 0 where the charset defines nothing.
constexpr std::array<std::uint16_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string fromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        std::uint32_t code = byte;
        // Only 0x80 to 0x9F differ from Latin-1. 0x80 becomes U+20AC (three octets), while 0xE9
        // stays U+00E9 (C3 A9). The undefined slots keep their own value.
        if (byte >= 0x80 && byte < 0xA0 && kWindows1252[byte - 0x80] != 0)
            code = kWindows1252[byte - 0x80];
        appendUtf8(out, code);
    }
    return out;
}

bool hasUtf16ByteOrderMark(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

std::string fromUtf16(std::string_view bytes) {
    // The first two bytes are taken as the byte-order mark and always dropped. Unless they are FE
    // FF, the text is read little-endian.
    const bool bigEndian = bytes.starts_with("\xFE\xFF");
    bytes.remove_prefix(2);
    std::string out;
    out.reserve(bytes.size() / 2 + bytes.size() / 8);
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t code = unit(i);
        // A high surrogate followed by a low one makes one code: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600, which takes four octets.
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                const std::uint32_t full = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                out += static_cast<char>(0xF0 | (full >> 18));
                out += static_cast<char>(0x80 | ((full >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((full >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (full & 0x3F));
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate becomes U+FFFD, and so does a trailing odd byte after the loop.
        appendUtf8(out, code >= 0xD800 && code < 0xE000 ? kReplacement : code);
    }
    if (i < bytes.size()) appendUtf8(out, kReplacement);
    return out;
}

std::string asUtf8(std::string_view bytes) {
    return isUtf8(bytes) ? std::string(bytes) : fromWindows1252(bytes);
}

std::string toCrLf(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // CR, LF and CR LF each become one CR LF, so "a\r\n\nb" gives "a\r\n\r\nb".
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string upper(std::string_view ascii) {
    std::string out(ascii);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

namespace {

char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperChar(a[i]) != upperChar(b[i])) return false;
    return true;
}

bool startsWithIgnoreCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && equalsIgnoreCase(text.substr(0, start.size()), start);
}

// Only spaces and tabs count as blanks here; line breaks stay.
std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Empty parts are skipped entirely, so {"", "A", "", "B"} with ", " gives "A, B" with no doubled
// separator.
std::string joinNonEmpty(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

}  // namespace exchange::text
