/*
 * Gives files new names without ever replacing an existing file, and writes folder entries through
 * to the disk. addName tries a hard link first and falls back to an exclusive rename only when the
 * file system refuses links. moveIfFree builds on addName and drops the old name after a link.
 * Both throw a filesystem_error through fail for every failure except an existing target.
 * syncFolder and syncFileSystem share onFolder, which opens the folder read-only and runs fsync or
 * syncfs on its descriptor.
 */
#include "files/NameIfFree.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace files {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(int error, const char* doing, const fs::path& file, const fs::path& name) {
    throw fs::filesystem_error(doing, file, name, std::error_code(error, std::generic_category()));
}

// Calls `sync` on a descriptor of `folder`; the failure, if any.
std::error_code onFolder(const fs::path& folder, int (*sync)(int)) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return {errno, std::generic_category()};
    // errno is taken right after the sync, before close can overwrite it.
    const int failed = sync(descriptor) != 0 ? errno : 0;
    ::close(descriptor);
    return {failed, std::generic_category()};
}

bool noHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

}  // namespace

NewName addName(const fs::path& file, const fs::path& name) {
    if (::link(file.c_str(), name.c_str()) == 0) return NewName::Linked;
    int error = errno;
    if (noHardLinks(error)) {
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            return NewName::Renamed;
        }
        error = errno;
    }
    // EEXIST comes either from link or, after the fallback, from renameat2 refusing to replace.
    if (error == EEXIST) return NewName::Taken;
    fail(error, "giving a file a new name", file, name);
}

bool moveIfFree(const fs::path& file, const fs::path& name) {
    switch (addName(file, name)) {
        case NewName::Linked:
            ::unlink(file.c_str());
            return true;
        case NewName::Renamed:
            return true;
        case NewName::Taken:
            break;
    }
    return false;
}

std::error_code syncFolder(const fs::path& folder) { return onFolder(folder, ::fsync); }

std::error_code syncFileSystem(const fs::path& folder) { return onFolder(folder, ::syncfs); }

}  // namespace files
