#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared by the readers and writers.
namespace exchange::text {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view bytes);

// `bytes` as valid UTF-8: as they are when they already are; otherwise each
// octet that does not belong to a valid sequence becomes U+FFFD and the rest
// stays. What a writer puts in a file for a value that is not UTF-8, so that
// the value's valid characters come back as they were.
std::string validUtf8(std::string_view bytes);

// Bytes in Windows-1252, the usual charset of older exports that name none,
// as UTF-8. Bytes the charset leaves undefined are read as Latin-1.
std::string fromWindows1252(std::string_view bytes);

// `bytes` in UTF-8: as they are when they already are UTF-8, else read as
// Windows-1252.
std::string asUtf8(std::string_view bytes);

// True when `bytes` begin with the byte-order mark of UTF-16 (either order).
bool hasUtf16ByteOrderMark(std::string_view bytes);

// Text in UTF-16 that begins with its byte-order mark, as UTF-8 without it.
// A code unit that makes no character (a lone surrogate, a last odd byte)
// becomes U+FFFD.
std::string fromUtf16(std::string_view bytes);

// Every line break (CR LF, a lone CR, a lone LF) as CR LF.
std::string toCrLf(std::string_view value);

std::string upper(std::string_view ascii);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool startsWithIgnoreCase(std::string_view text, std::string_view start);
std::string_view trim(std::string_view text);
// The parts that are not empty, with `separator` between them.
std::string joinNonEmpty(const std::vector<std::string>& parts, std::string_view separator);

// The first position at or after `from` holding one of the characters `Set`;
// npos when none does. (The standard find_first_of calls memchr on the set
// for every character of the text.)
template <char... Set>
std::size_t findAny(std::string_view text, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (((text[i] == Set) || ...)) return i;
    return std::string_view::npos;
}

}  // namespace exchange::text
