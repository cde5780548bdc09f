#pragma once

#include <filesystem>
#include <system_error>

namespace files {

// The absolute path of `file` that names what the kernel finds under it:
// its folder as the file system resolves it (every link and ".." followed
// in turn, so "link/../Address.mdb", with "link" a link to "/data/books",
// is "/data/Address.mdb", not "./Address.mdb"), and its last name as given,
// so that a new file can be named and a link to a book stays a link. A path
// whose folder does not exist stays as given, made absolute, for the kernel
// to refuse. Sets `error` only when the current folder cannot be found.
std::filesystem::path resolvedPath(const std::filesystem::path& file, std::error_code& error);

}  // namespace files
