#include "exchange/CardDigest.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace exchange {

namespace {

constexpr std::uint64_t kPrime = 0x100000001b3ULL;

struct Hashes {
    // FNV-1a's own offset basis, and another start for the second hash.
    std::array<std::uint64_t, 2> value = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL};

    void add(std::string_view text) {
        // Each text ends with its length, so that no two lists of texts
        // hash as one.
        const std::string length = std::to_string(text.size());
        for (const std::string_view part : {text, std::string_view(length)}) {
            for (const char c : part) {
                value[0] = (value[0] ^ static_cast<unsigned char>(c)) * kPrime;
                value[1] = (value[1] ^ static_cast<unsigned char>(c ^ 0x5A)) * kPrime;
            }
        }
    }
};

}  // namespace

std::string cardDigest(const Card& card) {
    Hashes hashes;
    hashes.add(card.uid);
    for (const std::string& value : card.fields.values) hashes.add(value);
    for (const std::string& extra : card.extras) hashes.add(extra);
    std::string out;
    constexpr std::string_view kDigits = "0123456789abcdef";
    for (const std::uint64_t value : hashes.value)
        for (int shift = 60; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
    return out;
}

}  // namespace exchange
