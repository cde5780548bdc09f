#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/AddressRecord.h"

namespace cardsync {

// A 64-bit FNV-1a hash: enough to tell whether a text changed since it was
// last seen, where a collision would need 2^32 changes to become likely.
std::uint64_t hashText(std::string_view text);

// One hash per field, in column order.
using FieldHashes = std::array<std::uint64_t, store::kFieldCount>;
FieldHashes hashFields(const store::AddressRecord& record);

}  // namespace cardsync
