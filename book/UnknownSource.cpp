/*
 * Works out why a file cannot be imported, and what to do about it, from its leading bytes.
 * describeUnknownSource tries its checks in a fixed order: known file signatures, an empty file,
 * UTF-16 text without a byte-order mark, any NUL byte, blank text, and finally plain text whose
 * first non-blank line is quoted back through quotedLine. The UTF-16 check must come before the
 * NUL check, since UTF-16 text is full of NULs and would otherwise be reported as a non-text file.
 */
#include "book/UnknownSource.h"

#include <algorithm>
#include <array>

#include "exchange/Text.h"

namespace book {
namespace {

constexpr const char* kExportAgain =
    "Export the contacts as vCard (.vcf) or CSV from the program that holds them, then import "
    "that file.";
// Longer first lines are cut to this many bytes and shown with "..." appended.
constexpr std::size_t kLongestQuotedLine = 60;

struct Signature {
    // A string_view with an explicit length lets a signature hold a NUL byte, which a plain C
    // string would end at.
    std::string_view start;
    const char* what;
    const char* advice;
};

// Files that people pick by mistake, by their first bytes.
constexpr std::array<Signature, 6> kSignatures = {{
    {std::string_view("SQLite format 3\0", 16), "it is a SQLite database, not a contacts file",
     "If it is an address book, open it with corvello, or take its cards out with "
     "\"corvello-db export\"."},
    {"PK\x03\x04", "it is a ZIP archive",
     "Unpack it and import the vCard (.vcf) or CSV file inside."},
    {"\x1f\x8b", "it is compressed with gzip", "Unpack it (gunzip), then import the file inside."},
    {"%PDF", "it is a PDF document", kExportAgain},
    {"\xd0\xcf\x11\xe0", "it is a Microsoft Office document, such as a spreadsheet",
     "Save it as CSV (comma-separated values) in the program that made it, then import that "
     "file."},
    {"<?xml", "it is an XML file", kExportAgain},
}};

// A byte-order mark in either order is enough. Otherwise up to 64 two-byte pairs are sampled, and
// at least three quarters of them must have a NUL on the same side.
bool looksLikeUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff")) return true;
    // Text of Latin letters in UTF-16 has a NUL beside every letter.
    const std::size_t pairs = std::min<std::size_t>(bytes.size() / 2, 64);
    // Fewer than 8 bytes are too few to judge, so they are never taken for UTF-16.
    if (pairs < 4) return false;
    std::size_t nulAfter = 0;
    std::size_t nulBefore = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        nulBefore += bytes[2 * i] == '\0' && bytes[2 * i + 1] != '\0';
        nulAfter += bytes[2 * i] != '\0' && bytes[2 * i + 1] == '\0';
    }
    // Integer form of three quarters: with 10 pairs, 8 matching gives 32 >= 30 (UTF-16), but 7
    // gives 28 < 30 (not). The larger count covers either byte order.
    return std::max(nulBefore, nulAfter) * 4 >= pairs * 3;
}

std::string quotedLine(std::string_view line) {
    line = exchange::text::trim(line);
    std::string shown = exchange::text::asUtf8(line.substr(0, kLongestQuotedLine));
    if (line.size() > kLongestQuotedLine) shown += "...";
    return "\"" + shown + "\"";
}

}  // namespace

UnknownSource describeUnknownSource(std::string_view bytes) {
    for (const auto& signature : kSignatures) {
        if (bytes.starts_with(signature.start)) return {signature.what, signature.advice};
    }
    if (bytes.empty()) return {"the file is empty", kExportAgain};
    if (looksLikeUtf16(bytes)) {
        return {"it is text in UTF-16 without a byte-order mark, which import does not read",
                "Save it as UTF-8 (a text editor can), or export it again as UTF-8, then import "
                "that file."};
    }
    // UTF-16 is already ruled out here, so one NUL anywhere in the bytes marks the file as not
    // text.
    if (bytes.find('\0') != std::string_view::npos) {
        return {
            "it is no text file, and none of the kinds import reads (a vCard file, a CSV "
            "file or an Access address book)",
            kExportAgain};
    }
    // A UTF-8 byte-order mark is dropped so that it is neither taken for content nor shown in the
    // quoted line.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {"the file holds only blank lines", kExportAgain};
    bytes.remove_prefix(first);
    // Only the first non-blank line is quoted, up to its CR or LF, or to the end of the bytes.
    const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
    return {"it is text, but its first line, " + quotedLine(line) +
                ", neither begins a vCard (BEGIN:VCARD) nor names columns separated by commas, "
                "semicolons or tabs, "
                "as the first line of a CSV file does",
            kExportAgain};
}

}  // namespace book
