#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// The parts of a vCard N: family; given; additional; prefix; suffix.
struct NameParts {
    std::string family;
    std::string given;
    std::string additional;
    std::string prefix;
    std::string suffix;
};

// N's components (as components() gives them) as parts.
NameParts namePartsOf(const std::vector<std::string>& components);

// The N that follows the Name `name`, keeping the shape of the card's old N
// (`old`, null for a new card) where it can. The Name is split into words at
// spaces; then:
// - the old prefix and suffix stay when the Name still begins or ends with
//   them;
// - the old family name stays the family name when its words are still in
//   the Name, one after the other; the words before and after it are the
//   given names, except that the old additional names stay additional names
//   when those words still follow the given name;
// - otherwise the last word is the family name and the words before it are
//   the given names.
// A Name of one word is the family name; an empty Name gives an empty N.
NameParts followName(std::string_view name, const NameParts* old);

// The escaped value of an N line: "family;given;additional;prefix;suffix".
std::string nValue(const NameParts& parts);

}  // namespace exchange
