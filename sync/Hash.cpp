#include "sync/Hash.h"

#include "exchange/Text.h"

namespace cardsync {

std::uint64_t hashText(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char byte : text) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::uint64_t hashField(std::string_view value) {
    return exchange::text::isUtf8(value) ? hashText(value)
                                         : hashText(exchange::text::validUtf8(value));
}

FieldHashes hashFields(const store::AddressRecord& record) {
    FieldHashes hashes{};
    for (std::size_t i = 0; i < store::kFieldCount; ++i) hashes[i] = hashField(record.values[i]);
    return hashes;
}

}  // namespace cardsync
