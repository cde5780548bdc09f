#pragma once

#include <filesystem>
#include <string_view>

namespace files {

// A fresh hidden name in `folder`: a dot, `tag`, a dash and 12 random letters
// and digits. It does not depend on the names around it, so it fits every
// file system's limit on a name even beside a file whose name uses it all.
std::filesystem::path hiddenName(const std::filesystem::path& folder, std::string_view tag);

// A new, empty file under a fresh hidden name in `folder`, made exclusively
// (never an existing file) with the permissions a new file gets, and open
// for reading and writing. Throws std::system_error.
struct NewFile {
    std::filesystem::path path;
    int descriptor = -1;
};
NewFile createHiddenFile(const std::filesystem::path& folder, std::string_view tag);

}  // namespace files
