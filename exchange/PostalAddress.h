#pragma once

#include <string>
#include <string_view>

namespace exchange {

// The parts of a postal address as a card or a CSV row gives them.
struct PostalParts {
    std::string poBox;
    std::string extended;
    std::string street;
    std::string locality;
    std::string region;
    std::string postalCode;
    std::string country;
};

// The address as lines (CR LF), in the order its country writes it:
// - United States, Canada: street; "locality, region postal code"; country.
// - United Kingdom: street; locality; region; postal code; country.
// - Every other country: street; "postal code locality, region"; country.
// PO box and extended address come before the street. The country is told
// by `country` (a name or a two- or three-letter code, in any case), else by
// `countryCode` (Apple's X-ABADR).
std::string addressLines(const PostalParts& parts, std::string_view countryCode = {});

}  // namespace exchange
