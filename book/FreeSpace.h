#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace book {

// The size, a little more rather than less, of a new book holding `cards`
// cards whose texts take `textBytes` bytes in all.
std::uint64_t bookSize(std::uint64_t cards, std::uint64_t textBytes);

// The same for `cards` cards from SampleCards.
std::uint64_t sampleBookSize(std::uint64_t cards);

// Checks that the disk of the new book `book`'s folder has room for `bytes`,
// before any of it is written. Throws BookError saying how much is needed
// and how much is free, in `cards` terms; a disk whose free space cannot be
// read is not refused.
void requireRoom(const std::filesystem::path& book, std::uint64_t bytes, std::uint64_t cards);

// `bytes` for a person to read: "830 kB", "20.0 TB".
std::string inUnits(std::uint64_t bytes);

}  // namespace book
