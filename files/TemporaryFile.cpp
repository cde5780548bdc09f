/*
 * Creates a hidden file beside a target and guards it against signals. publish() writes the file
 * to disk and moves it under the target's name, but only if that name is free. The constructor
 * holds signals back until both the file and its guard exist. While the guard remains, the
 * destructor closes the descriptor and removes the file.
 */
#include "files/TemporaryFile.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "files/Failure.h"
#include "files/HiddenName.h"
#include "files/Message.h"
#include "files/NameIfFree.h"

namespace files {

namespace fs = std::filesystem;

TemporaryFile::TemporaryFile(const fs::path& target) : target_(target) {
    const fs::path folder = target.parent_path();
    // Held signals are delivered only when `held` goes out of scope, after the guard is in place
    // or the constructor has thrown.
    const SignalsHeld held;
    try {
        NewFile file = createHiddenFile(folder, "corvello");
        path_ = std::move(file.path);
        descriptor_ = file.descriptor;
        guard_.emplace(path_);
    } catch (const std::system_error& failure) {
        throw Failure(failure.code(),
                      "making a new file in the folder " + inQuotes(folder.string()));
    } catch (const std::length_error& failure) {
        // The file exists at this point but has no guard, and the destructor does not run for a
        // constructor that throws, so the cleanup happens here.
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            ::unlink(path_.c_str());
        }
        throw Failure(std::make_error_code(std::errc::filename_too_long), failure.what());
    }
}

TemporaryFile::~TemporaryFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (guard_) ::unlink(path_.c_str());
}

void TemporaryFile::publish() {
    if (::fsync(descriptor_) != 0) {
        throw Failure(std::error_code(errno, std::generic_category()),
                      "writing " + inQuotes(path_.string()) + " to the disk");
    }
    const std::string doing = "giving " + inQuotes(path_.string()) + " its name";
    bool placed = false;
    try {
        placed = moveIfFree(path_, target_);
    } catch (const std::system_error& failure) {
        throw Failure(failure.code(), doing);
    }
    if (!placed) throw Failure(std::make_error_code(std::errc::file_exists), doing);
    // The hidden name is gone now, so neither the destructor nor a signal handler may remove
    // anything under it.
    guard_.reset();
    // The result is not checked: the name is already in place whether or not the folder could be
    // synced.
    syncFolder(target_.parent_path());
}

}  // namespace files
