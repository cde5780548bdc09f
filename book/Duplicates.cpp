#include "book/Duplicates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "book/Lines.h"
#include "store/ExistingBook.h"
#include "store/TextFold.h"

namespace book {
namespace {

// Fewer digits than this are an extension or a typing slip, not a number.
constexpr std::size_t kLeastPhoneDigits = 6;

// How many digits the country code at the start of an international number
// takes, by the plan of country codes: 1 and 7 alone, the two-digit codes
// below, three digits for every other.
std::size_t countryCodeLength(std::string_view digits) {
    if (digits.empty()) return 0;
    if (digits[0] == '1' || digits[0] == '7') return 1;
    static constexpr std::string_view kTwoDigits[] = {
        "20", "27", "30", "31", "32", "33", "34", "36", "39", "40", "41", "43", "44", "45", "46",
        "47", "48", "49", "51", "52", "53", "54", "55", "56", "57", "58", "60", "61", "62", "63",
        "64", "65", "66", "81", "82", "84", "86", "90", "91", "92", "93", "94", "95", "98"};
    for (const auto code : kTwoDigits) {
        if (digits.starts_with(code)) return 2;
    }
    return 3;
}

bool wordCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte);
}

std::string nameKey(std::string_view name) {
    const std::string folded = store::fold(name);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && !wordCharacter(folded[i])) ++i;
        const std::size_t start = i;
        while (i < folded.size() && wordCharacter(folded[i])) ++i;
        if (i > start) words.push_back(std::string_view(folded).substr(start, i - start));
    }
    if (words.empty()) return {};
    std::sort(words.begin(), words.end());
    std::string key = "n";
    for (const auto word : words) {
        key += ' ';
        key += word;
    }
    return key;
}

// The number without its country code (after "+" or "00") and without a
// trunk prefix ("0", or "1" before a ten-digit North American number), so
// that "+44 20 7946 0000" and "020 7946 0000" are one number.
std::string phoneKey(std::string_view number) {
    std::string digits;
    for (const char c : number) {
        if (c >= '0' && c <= '9') digits += c;
    }
    const auto first = number.find_first_not_of(" \t(");
    const bool plus = first != std::string_view::npos && number[first] == '+';
    const bool international = plus || digits.starts_with("00");
    if (international) {
        if (!plus) digits.erase(0, 2);
        digits.erase(0, countryCodeLength(digits));
    } else if (digits.size() == 11 && digits[0] == '1') {
        digits.erase(0, 1);
    }
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() < kLeastPhoneDigits) return {};
    return "p" + digits;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// A 64-bit FNV-1a hash: the grouping sorts these, not the keys, so that a
// million cards' keys fit in a few dozen megabytes.
std::uint64_t hashOf(std::string_view key) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::uint32_t root(std::vector<std::uint32_t>& parent, std::uint32_t i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

}  // namespace

namespace {

using Values = std::array<std::string_view, store::kFieldCount>;

// The hashes of what a card is compared by, each key a text of its kind:
// "n" and the name's words, "e" and an address, "p" and the digits. Each
// hash once.
void duplicateKeys(const Values& card, std::vector<std::uint64_t>& hashes) {
    using store::Field;
    hashes.clear();
    auto add = [&](const std::string& key) {
        if (key.empty()) return;
        const auto hash = hashOf(key);
        if (std::find(hashes.begin(), hashes.end(), hash) == hashes.end()) hashes.push_back(hash);
    };
    add(nameKey(card[store::index(Field::Name)]));
    const std::string_view email = card[store::index(Field::Email)];
    std::size_t start = 0;
    while (start <= email.size()) {
        auto end = email.find_first_of(",;\r\n", start);
        if (end == std::string_view::npos) end = email.size();
        const std::string address = trimmed(email.substr(start, end - start));
        if (!address.empty()) add("e" + store::fold(address));
        start = end + 1;
    }
    add(phoneKey(card[store::index(Field::Work)]));
    add(phoneKey(card[store::index(Field::Home)]));
    forEachLine(card[store::index(Field::Other)], [&](std::string_view line) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon > 40) return;
        const std::string label = store::fold(line.substr(0, colon));
        if (label.find("phone") != std::string::npos || label.find("mobile") != std::string::npos) {
            add(phoneKey(line.substr(colon + 1)));
        }
    });
}

}  // namespace

std::size_t findDuplicates(const std::filesystem::path& file,
                           const std::function<void(const std::vector<store::StoredRow>&)>& group) {
    store::ExistingBook book(file, store::ExistingBook::Use::Read,
                             store::StoreError::Operation::Read);
    std::size_t groups = 0;
    try {
        std::vector<std::int64_t> rowids;
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
        std::vector<std::uint64_t> hashes;
        book.cards().scan([&](const store::CardView& view) {
            const auto index = static_cast<std::uint32_t>(rowids.size());
            rowids.push_back(view.rowid);
            duplicateKeys(view.values, hashes);
            for (const auto hash : hashes) keys.emplace_back(hash, index);
        });
        std::sort(keys.begin(), keys.end());

        std::vector<std::uint32_t> parent(rowids.size());
        std::iota(parent.begin(), parent.end(), 0u);
        for (std::size_t begin = 0; begin < keys.size();) {
            std::size_t end = begin + 1;
            while (end < keys.size() && keys[end].first == keys[begin].first) ++end;
            if (end - begin <= kMostSharing) {
                for (std::size_t k = begin + 1; k < end; ++k) {
                    const auto a = root(parent, keys[begin].second);
                    const auto b = root(parent, keys[k].second);
                    if (a != b) parent[std::max(a, b)] = std::min(a, b);
                }
            }
            begin = end;
        }
        keys = {};

        // Each group's members, in book order, under its root, which is its
        // first card.
        std::vector<std::uint32_t> sizes(parent.size());
        for (std::uint32_t i = 0; i < parent.size(); ++i) ++sizes[root(parent, i)];
        std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> members;
        for (std::uint32_t i = 0; i < parent.size(); ++i) {
            const auto top = root(parent, i);
            if (sizes[top] > 1) members[top].push_back(i);
        }
        for (std::uint32_t i = 0; i < parent.size(); ++i) {
            const auto found = members.find(i);
            if (found == members.end()) continue;
            std::vector<store::StoredRow> rows;
            for (const auto member : found->second) {
                if (auto row = book.cards().at(rowids[member])) rows.push_back(std::move(*row));
            }
            group(rows);
            ++groups;
        }
    } catch (const sqlite::Failure& failure) {
        throw book.error(failure);
    }
    return groups;
}

}  // namespace book
