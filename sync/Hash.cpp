#include "sync/Hash.h"

namespace cardsync {

std::uint64_t hashText(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char byte : text) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

FieldHashes hashFields(const store::AddressRecord& record) {
    FieldHashes hashes{};
    for (std::size_t i = 0; i < store::kFieldCount; ++i) hashes[i] = hashText(record.values[i]);
    return hashes;
}

}  // namespace cardsync
