#pragma once

#include <cstdint>
#include <filesystem>

namespace tools {

// Makes a new address book `file`, resolved against the current folder: the
// table "Address" with its eight text columns, filled with `sampleCount` cards
// from SampleCards. The book is written under a temporary name in the same
// folder and gets its name only when complete, so that no partial book ever
// carries it; an existing file is never overwritten. Returns the book's
// absolute path. Throws BookError.
std::filesystem::path makeAddressBook(const std::filesystem::path& file, std::uint64_t sampleCount);

}  // namespace tools
