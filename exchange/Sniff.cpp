/*
 * Guesses what a file holds from at most its first kSniffBytes. sniffFile reads those bytes, and
 * sniff checks them in a fixed order: an Access page signature first, then UTF-16. After that it
 * skips an optional UTF-8 byte-order mark and leading blanks, then looks for a vCard start or a
 * CSV-like first line.
 */
#include "exchange/Sniff.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "exchange/Text.h"

namespace exchange {
namespace {

// A byte-order mark of UTF-16, or text whose first characters are ASCII in
// UTF-16 (every other byte NUL).
bool isUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
    // Looks at up to the first eight two-byte pairs and needs at least two. "N\0a\0" reads as
    // little-endian; any pair that is not one ASCII byte beside a NUL ends both guesses.
    const std::size_t pairs = std::min<std::size_t>(bytes.size() / 2, 8);
    if (pairs < 2) return false;
    bool littleEndian = true;
    bool bigEndian = true;
    for (std::size_t i = 0; i < pairs; ++i) {
        const char low = bytes[2 * i];
        const char high = bytes[2 * i + 1];
        littleEndian = littleEndian && low != '\0' && high == '\0';
        bigEndian = bigEndian && low == '\0' && high != '\0';
    }
    return littleEndian || bigEndian;
}

}  // namespace

SourceKind sniff(std::string_view bytes) {
    // Page 0 of a Jet or ACE database: 00 01 00 00, then the engine's name.
    constexpr std::string_view kStart("\0\1\0\0", 4);
    if (bytes.starts_with(kStart)) {
        const std::string_view engine = bytes.substr(kStart.size(), 16);
        if (engine == std::string_view("Standard Jet DB\0", 16) ||
            engine == std::string_view("Standard ACE DB\0", 16))
            return SourceKind::Access;
    }
    if (isUtf16(bytes)) return SourceKind::Utf16;
    // A file holding only a UTF-8 byte-order mark and blanks counts as Empty.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return SourceKind::Empty;
    bytes.remove_prefix(first);
    constexpr std::string_view kBegin = "BEGIN:VCARD";
    // BEGIN:VCARD is compared ignoring case, so "begin:vcard" also counts.
    if (text::equalsIgnoreCase(bytes.substr(0, kBegin.size()), kBegin)) return SourceKind::VCard;
    const std::string_view firstLine = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (firstLine.find_first_of(",;\t") != std::string_view::npos) return SourceKind::Csv;
    return SourceKind::Unknown;
}

SourceKind sniffFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return SourceKind::Unknown;
    std::string bytes(kSniffBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than kSniffBytes is cut to the bytes actually read, so no padding NULs reach
    // sniff.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return sniff(bytes);
}

}  // namespace exchange
