#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/LegacyError.h"
#include "legacy/Row.h"
#include "store/AddressRecord.h"

// Reading address books in the older Access (Jet) format, so that their cards
// can move into a new book. Reading only: nothing is ever written to them.
namespace legacy {

// A card of an Access address book: the columns of "Address" in card order.
using LegacyCard = std::array<Value, store::kFieldCount>;

// How long reading `file` may take before it counts as hanging: ample for a
// sound file of its size.
std::chrono::milliseconds readTimeLimit(const std::filesystem::path& file);

// Reads the text columns `columns` of `table` from a Jet file: every row, in
// the order in which the file keeps them, every value in full. The reading
// runs in a child process that is killed once it takes longer than `limit`,
// so that a damaged file can neither hang nor crash the caller. The child
// runs between fork and exit, so the caller must have no other threads.
// Throws LegacyError, also when fewer rows could be read than the table's
// definition counts.
std::vector<Row> readLegacyTable(const std::filesystem::path& file, std::string_view table,
                                 const std::vector<std::string>& columns,
                                 std::chrono::milliseconds limit);

// The cards of the table "Address", as readLegacyTable reads them.
std::vector<LegacyCard> readLegacyBook(const std::filesystem::path& file,
                                       std::chrono::milliseconds limit);

}  // namespace legacy
