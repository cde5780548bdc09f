/*
 * Formats postal parts as CR LF lines. orderOf picks one of three national orders from a country
 * name or code. addressLines builds the town line in that order after PO box, extended address and
 * street. joinNonEmpty then drops empty parts, so no blank lines appear.
 */
#include "exchange/PostalAddress.h"

#include <array>
#include <vector>

#include "exchange/Text.h"

namespace exchange {

namespace {

enum class Order { PostalCodeFirst, NorthAmerican, British };

// Country names and codes, upper case, without dots.
constexpr std::array<std::string_view, 8> kNorthAmerican = {
    "US", "USA", "UNITED STATES", "UNITED STATES OF AMERICA", "AMERICA", "CA", "CAN", "CANADA"};
constexpr std::array<std::string_view, 9> kBritish = {
    "GB",      "GBR",      "UK",    "UNITED KINGDOM",  "GREAT BRITAIN",
    "ENGLAND", "SCOTLAND", "WALES", "NORTHERN IRELAND"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, const std::string& name) {
    for (const std::string_view one : names)
        if (one == name) return true;
    return false;
}

// Normalises the country before the lookup: "u.s.a." is trimmed, upper-cased and loses its dots to
// become "USA". An empty or unlisted country gives PostalCodeFirst.
Order orderOf(std::string_view country) {
    std::string name;
    for (const char c : text::upper(text::trim(country)))
        if (c != '.') name += c;
    if (among(kNorthAmerican, name)) return Order::NorthAmerican;
    if (among(kBritish, name)) return Order::British;
    return Order::PostalCodeFirst;
}

}  // namespace

std::string addressLines(const PostalParts& parts, std::string_view countryCode) {
    // The card's own country wins over `countryCode`. The code only chooses the order and is never
    // printed.
    const Order order = orderOf(parts.country.empty() ? countryCode : parts.country);
    std::vector<std::string> lines = {parts.poBox, parts.extended, parts.street};
    switch (order) {
        case Order::NorthAmerican: {
            std::string town = parts.locality;
            const std::string regionAndCode =
                text::joinNonEmpty({parts.region, parts.postalCode}, " ");
            // Locality "Springfield", region "IL" and code "62701" give "Springfield, IL 62701";
            // without a locality the line is just "IL 62701".
            if (!regionAndCode.empty()) town += town.empty() ? regionAndCode : ", " + regionAndCode;
            lines.push_back(std::move(town));
            break;
        }
        case Order::British:
            lines.insert(lines.end(), {parts.locality, parts.region, parts.postalCode});
            break;
        case Order::PostalCodeFirst: {
            // Code "75001" and locality "Paris" give "75001 Paris", followed by ", " and the
            // region when there is one.
            std::string town = text::joinNonEmpty({parts.postalCode, parts.locality}, " ");
            if (!parts.region.empty()) town += town.empty() ? parts.region : ", " + parts.region;
            lines.push_back(std::move(town));
            break;
        }
    }
    lines.push_back(parts.country);
    return text::joinNonEmpty(lines, "\r\n");
}

}  // namespace exchange
