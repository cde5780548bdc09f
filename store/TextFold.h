#pragma once

#include <string>
#include <string_view>

namespace store {

// Text folded for matching that ignores case and accents: "Ålesund" and
// "ALESUND" both fold to "alesund". Latin letters lose their accents
// (including letters of Latin-1 and Latin Extended-A such as "ß" -> "ss",
// "Æ" -> "ae", "Ł" -> "l"), combining accents (U+0300 to U+036F) are dropped,
// and Latin, Greek and Cyrillic capitals become small letters. Everything
// else, including bytes that are not UTF-8, stays as it is, so folding never
// fails and a folded needle found in a folded text is a match.
std::string fold(std::string_view text);

// The same, appended to `out`, for loops that reuse one buffer.
void foldInto(std::string_view text, std::string& out);

// True when `foldedNeedle` (already folded) occurs in `text` after folding.
// An empty needle occurs everywhere.
bool containsFolded(std::string_view text, std::string_view foldedNeedle, std::string& buffer);

}  // namespace store
