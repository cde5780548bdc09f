#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/AddressRecord.h"

namespace cardsync {

// A 64-bit FNV-1a hash: enough to tell whether a text changed since it was
// last seen, where a collision would need 2^32 changes to become likely.
std::uint64_t hashText(std::string_view text);

// The hash of a field's value as a card file holds it: a value that is not
// valid UTF-8 is written with U+FFFD for its stray bytes (see
// exchange::text::validUtf8), and hashes as written, so that the book's bytes
// and the file's text count as the same value.
std::uint64_t hashField(std::string_view value);

// One hash per field, in column order, as hashField gives them.
using FieldHashes = std::array<std::uint64_t, store::kFieldCount>;
FieldHashes hashFields(const store::AddressRecord& record);

}  // namespace cardsync
