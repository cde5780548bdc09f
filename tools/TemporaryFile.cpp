/*
 * Makes a hidden file in the target's folder, keeps its descriptor open, and records it in guard_,
 * whose presence makes the destructor remove the file. publish() syncs the contents, renames the
 * file onto the target only if that name is free, then clears guard_ and syncs the folder. A
 * finished book therefore keeps its name, and anything unfinished is removed.
 */
#include "tools/TemporaryFile.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "files/HiddenName.h"
#include "files/NameIfFree.h"
#include "tools/BookError.h"
#include "tools/Quoted.h"

namespace tools {

namespace fs = std::filesystem;

TemporaryFile::TemporaryFile(const fs::path& target) : target_(target) {
    const fs::path folder = target.parent_path();
    const files::SignalsHeld held;
    try {
        files::NewFile file = files::createHiddenFile(folder, "corvello");
        path_ = std::move(file.path);
        descriptor_ = file.descriptor;
        guard_.emplace(path_);
    } catch (const std::system_error& failure) {
        throw BookError::fromErrno(target_,
                                   "making a new file in the folder " + inQuotes(folder.string()),
                                   failure.code().value());
    } catch (const std::length_error& failure) {
        // The destructor does not run when the constructor throws, so a file already opened is
        // closed and removed here.
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            ::unlink(path_.c_str());
        }
        throw BookError(target_, failure.what(), "Choose a shorter file name.");
    }
}

TemporaryFile::~TemporaryFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (guard_) ::unlink(path_.c_str());
}

void TemporaryFile::publish() {
    if (::fsync(descriptor_) != 0) {
        throw BookError::fromErrno(target_, "writing " + inQuotes(path_.string()) + " to the disk",
                                   errno);
    }
    bool placed = false;
    try {
        placed = files::moveIfFree(path_, target_);
    } catch (const std::system_error& failure) {
        throw BookError::fromErrno(target_, "giving " + inQuotes(path_.string()) + " its name",
                                   failure.code().value());
    }
    if (!placed) {
        throw BookError(target_, "a file of that name appeared while it was being made",
                        "Choose another file name, or move the other file aside first.");
    }
    // Cleared before the folder sync, so if that sync throws, the destructor still leaves the
    // published book alone.
    guard_.reset();
    files::syncFolder(target_.parent_path());
}

}  // namespace tools
