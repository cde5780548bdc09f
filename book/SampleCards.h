#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/AddressRecord.h"

namespace book {

// Plausible, varied cards for demonstrations and benchmarks: people and a few
// businesses, postal addresses of several shapes, telephone numbers, e-mail
// addresses, web sites and notes. Line breaks inside a value are CR LF. The
// same seed always gives the same cards in the same order, on any platform.
// Telephone numbers are in the 555-0100 to 555-0199 range kept for fiction;
// e-mail addresses and web sites are under the reserved ".example" domain.
class SampleCards {
public:
    static constexpr std::uint64_t kSeed = 0x5eed'c0de'ba5e'2024;

    explicit SampleCards(std::uint64_t seed = kSeed) : state_(seed) {}

    // Writes the next card into `card`, reusing the storage of its texts.
    void next(store::AddressRecord& card);

private:
    struct Person;

    std::uint64_t draw();
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(draw() % bound); }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename List>
    const auto& pick(const List& list) {
        return list[below(list.size())];
    }

    // Appends a number drawn from low to high, with leading zeros up to `width` digits.
    void appendNumber(std::string& text, std::size_t low, std::size_t high, std::size_t width = 0);
    void appendPhone(std::string& text, std::size_t areaCode);
    void writeName(std::string& text, const Person& person);
    void writeAddress(std::string& text);
    void writeEmail(std::string& text, const Person& person);
    void writeWebsite(std::string& text, const Person& person);
    void writeNotes(std::string& text);

    std::uint64_t state_;
};

}  // namespace book
