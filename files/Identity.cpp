/*
 * Reads the device and inode numbers of a name with stat, which follows symbolic links; any stat
 * failure gives no identity.
 */
#include "files/Identity.h"

#include <sys/stat.h>

namespace files {

std::optional<Identity> identityOf(const std::filesystem::path& name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) return std::nullopt;
    return Identity{static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace files
