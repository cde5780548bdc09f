#include "store/TextFold.h"

#include <array>
#include <cstdint>

namespace store {
namespace {

// The folded form of each letter from U+00C0 to U+017F; nullptr keeps the
// character (the signs × and ÷).
constexpr std::uint32_t kLatinFirst = 0xC0;
constexpr std::array<const char*, 0x180 - kLatinFirst> kLatin = {
    "a", "a", "a",  "a",  "a", "a", "ae", "c",      // U+00C0
    "e", "e", "e",  "e",  "i", "i", "i",  "i",      // U+00C8
    "d", "n", "o",  "o",  "o", "o", "o",  nullptr,  // U+00D0
    "o", "u", "u",  "u",  "u", "y", "th", "ss",     // U+00D8
    "a", "a", "a",  "a",  "a", "a", "ae", "c",      // U+00E0
    "e", "e", "e",  "e",  "i", "i", "i",  "i",      // U+00E8
    "d", "n", "o",  "o",  "o", "o", "o",  nullptr,  // U+00F0
    "o", "u", "u",  "u",  "u", "y", "th", "y",      // U+00F8
    "a", "a", "a",  "a",  "a", "a", "c",  "c",      // U+0100
    "c", "c", "c",  "c",  "c", "c", "d",  "d",      // U+0108
    "d", "d", "e",  "e",  "e", "e", "e",  "e",      // U+0110
    "e", "e", "e",  "e",  "g", "g", "g",  "g",      // U+0118
    "g", "g", "g",  "g",  "h", "h", "h",  "h",      // U+0120
    "i", "i", "i",  "i",  "i", "i", "i",  "i",      // U+0128
    "i", "i", "ij", "ij", "j", "j", "k",  "k",      // U+0130
    "k", "l", "l",  "l",  "l", "l", "l",  "l",      // U+0138
    "l", "l", "l",  "n",  "n", "n", "n",  "n",      // U+0140
    "n", "n", "n",  "n",  "o", "o", "o",  "o",      // U+0148
    "o", "o", "oe", "oe", "r", "r", "r",  "r",      // U+0150
    "r", "r", "s",  "s",  "s", "s", "s",  "s",      // U+0158
    "s", "s", "t",  "t",  "t", "t", "t",  "t",      // U+0160
    "u", "u", "u",  "u",  "u", "u", "u",  "u",      // U+0168
    "u", "u", "u",  "u",  "w", "w", "y",  "y",      // U+0170
    "y", "z", "z",  "z",  "z", "z", "z",  "s",      // U+0178
};

// Writes `c` (U+0080 to U+07FF) as two bytes.
char* putTwoBytes(std::uint32_t c, char* out) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

// Small Greek and Cyrillic letters for their capitals; 0 when `c` is none.
std::uint32_t smallLetter(std::uint32_t c) {
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return 0;
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// No character folds to more bytes than it takes, so the folded text fits in
// the size of the text and is written straight into the buffer.
void foldInto(std::string_view text, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char byte = bytes[i];
        if (byte < 0x80) {
            *to++ = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++i;
            continue;
        }
        // Only two-byte sequences (U+0080 to U+07FF) hold letters that fold.
        if ((byte & 0xE0) == 0xC0 && i + 1 < size && continuation(bytes[i + 1])) {
            const std::uint32_t c = ((byte & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu);
            if (c >= kLatinFirst && c < kLatinFirst + kLatin.size() && kLatin[c - kLatinFirst]) {
                for (const char* folded = kLatin[c - kLatinFirst]; *folded; ++folded) {
                    *to++ = *folded;
                }
            } else if (c >= 0x300 && c <= 0x36F) {
                // A combining accent: dropped.
            } else if (const std::uint32_t small = smallLetter(c)) {
                to = putTwoBytes(small, to);
            } else {
                *to++ = static_cast<char>(bytes[i]);
                *to++ = static_cast<char>(bytes[i + 1]);
            }
            i += 2;
            continue;
        }
        *to++ = static_cast<char>(byte);
        ++i;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

std::string fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    foldInto(text, out);
    return out;
}

bool containsFolded(std::string_view text, std::string_view foldedNeedle, std::string& buffer) {
    buffer.clear();
    foldInto(text, buffer);
    return std::string_view(buffer).find(foldedNeedle) != std::string_view::npos;
}

}  // namespace store
