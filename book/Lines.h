#pragma once

#include <string_view>

namespace book {

// Calls `each` with every line of a card's value: lines end with CR LF, the
// book's own form, or LF from other programs; no empty line after the last.
template <typename Each>
void forEachLine(std::string_view value, Each each) {
    std::size_t start = 0;
    while (start < value.size()) {
        auto end = value.find('\n', start);
        if (end == std::string_view::npos) end = value.size();
        auto line = value.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        each(line);
        start = end + 1;
    }
}

}  // namespace book
