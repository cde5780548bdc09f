#pragma once

#include <string>
#include <string_view>

namespace tools {

// The text between double quotes, as messages show names of files and
// arguments. (SQL names are quoted by store::quoted.)
inline std::string inQuotes(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

}  // namespace tools
