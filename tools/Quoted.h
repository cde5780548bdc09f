#pragma once

#include <string>
#include <string_view>

namespace tools {

// The text between double quotes: names of files and arguments in messages,
// and our own SQL names, which hold no double quote to escape.
inline std::string inQuotes(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

}  // namespace tools
