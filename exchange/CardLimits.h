#pragma once

#include <cstddef>
#include <string>

namespace exchange {

// The largest card the readers take: its text (a vCard's content lines, a CSV
// row's cells) at most this many bytes, a vCard at most this many content
// lines. A larger card is refused by its line and number before it is held
// in memory whole. Reading, storing and writing a card take up to about five
// times its size; at this limit that stays within three times the card plus
// 64 MB (bench_pathological measures it). Real cards, photos included, are a
// few megabytes at most.
inline constexpr std::size_t kLargestCardBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMostCardLines = 100'000;

// "16 MB", for messages.
inline std::string largestCardInWords() { return std::to_string(kLargestCardBytes >> 20) + " MB"; }

}  // namespace exchange
