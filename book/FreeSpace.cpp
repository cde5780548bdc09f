#include "book/FreeSpace.h"

#include <array>
#include <limits>
#include <system_error>

#include "book/BookError.h"

namespace book {
namespace {

// An empty book: the file header, the schema and the table's first page.
constexpr std::uint64_t kEmptyBook = 16 * 1024;
// The texts of a card from SampleCards take about 130 bytes; a little more
// rather than less.
constexpr std::uint64_t kSampleCardBytes = 160;
// Per card: SQLite's record header and rowid, its place in the B-tree, and
// the pages' free room (40 bytes); its UID, in its row and in the UID index
// (110 bytes).
constexpr std::uint64_t kCardOverhead = 150;

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b
               ? std::numeric_limits<std::uint64_t>::max()
               : a * b;
}

}  // namespace

std::uint64_t bookSize(std::uint64_t cards, std::uint64_t textBytes) {
    return saturatingAdd(kEmptyBook,
                         saturatingAdd(textBytes, saturatingMultiply(cards, kCardOverhead)));
}

std::uint64_t sampleBookSize(std::uint64_t cards) {
    return bookSize(cards, saturatingMultiply(cards, kSampleCardBytes));
}

void requireRoom(const std::filesystem::path& book, std::uint64_t bytes, std::uint64_t cards) {
    std::error_code error;
    const auto space = std::filesystem::space(book.parent_path(), error);
    if (error || space.available >= bytes) return;
    throw BookError(book,
                    std::to_string(cards) + (cards == 1 ? " card needs" : " cards need") +
                        " about " + inUnits(bytes) + ", but the folder's disk has only " +
                        inUnits(space.available) + " free",
                    "Free some space on the disk, or make fewer cards.");
}

std::string inUnits(std::uint64_t bytes) {
    constexpr std::array kUnits = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    double amount = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (amount >= 1000 && unit + 1 < kUnits.size()) {
        amount /= 1000;
        ++unit;
    }
    // One decimal below 100, whole numbers above.
    const auto tenths = static_cast<std::uint64_t>(amount * 10 + 0.5);
    std::string text = amount < 100
                           ? std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)
                           : std::to_string((tenths + 5) / 10);
    return text + " " + kUnits[unit];
}

}  // namespace book
