#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string_view>

namespace tools {

// Answers a mail program's address query: writes a first line of free text,
// then one line "EMAIL<TAB>NAME<TAB>PHONE" for each e-mail address of each
// card whose Name or Email holds `text` (ignoring case and accents), in book
// order. Tabs and line breaks inside a value become spaces. Returns how many
// address lines it wrote. Throws store::StoreError.
std::size_t queryCards(const std::filesystem::path& book, std::string_view text, std::ostream& out);

}  // namespace tools
