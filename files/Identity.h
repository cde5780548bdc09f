#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace files {

// Which file a name leads to: the same file under any of its names, another
// file once something else has taken the name.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
};

// The identity of the file `name` leads to, following symbolic links;
// std::nullopt when there is none or it cannot be looked at.
std::optional<Identity> identityOf(const std::filesystem::path& name);

}  // namespace files
