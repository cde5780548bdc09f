#include "files/ResolvedPath.h"

namespace files {

namespace fs = std::filesystem;

fs::path resolvedPath(const fs::path& file, std::error_code& error) {
    error.clear();
    const fs::path path = fs::absolute(file, error);
    if (error) return file;
    // Never normalised as text: ".." after a link is the link's target's
    // parent, which only the file system knows.
    std::error_code unresolved;
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") {
        const fs::path real = fs::canonical(path, unresolved);
        return unresolved ? path : real;
    }
    const fs::path folder = fs::canonical(path.parent_path(), unresolved);
    return unresolved ? path : folder / name;
}

}  // namespace files
