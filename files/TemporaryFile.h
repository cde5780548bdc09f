#pragma once

#include <filesystem>
#include <optional>

#include "files/RemoveOnSignal.h"

namespace files {

// A new, empty file beside the file it is meant to become, under a short
// hidden name that fits beside any name. It is removed again unless
// publish() puts it in place, also when a signal ends the program meanwhile.
// Any number may live at once. Failures throw files::Failure (a
// std::system_error): std::errc::file_exists when the target's name was
// taken meanwhile, std::errc::filename_too_long when no file can be guarded
// under that name.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes the file's contents through to the disk, then gives the file
    // the target's name, atomically and only if no file of that name exists.
    void publish();

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    int descriptor_ = -1;
    std::optional<RemoveOnSignal> guard_;
};

}  // namespace files
