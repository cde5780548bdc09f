#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

// The address book of `rows` sample cards that the benchmarks run on. It is
// made once with the companion tool's code and kept between runs as
// <temp folder>/corvello-bench/book-<rows>.mdb. Cards that an interrupted run
// added are removed, so that the book holds exactly its sample cards.
std::filesystem::path benchBook(std::uint64_t rows);

}  // namespace bench
