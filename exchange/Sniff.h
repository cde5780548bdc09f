#pragma once

#include <filesystem>
#include <string_view>

namespace exchange {

enum class SourceKind { Access, VCard, Csv, Empty, Utf16, Unknown };

// What a file holds, told from its first bytes (kSniffBytes are enough):
// - an Access (Jet or ACE) database;
// - nothing but blanks and line breaks (Empty);
// - UTF-16 text, with or without a byte-order mark;
// - a vCard file: BEGIN:VCARD first, in any case, after an optional
//   byte-order mark and blank lines;
// - a CSV file: text whose first line holds a comma, a semicolon or a tab;
// - or something else.
// NUL bytes decide nothing by themselves: a file is told the same way
// wherever in it they are.
inline constexpr std::size_t kSniffBytes = 4096;
SourceKind sniff(std::string_view firstBytes);

// Reads the first bytes of `file` and tells them; Unknown when it cannot be
// read.
SourceKind sniffFile(const std::filesystem::path& file);

}  // namespace exchange
