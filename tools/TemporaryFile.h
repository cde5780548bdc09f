#pragma once

#include <filesystem>

namespace tools {

// A new, empty file beside the file it is meant to become, under a hidden
// temporary name. It is removed again unless publish() puts it in place,
// also when the program is interrupted (SIGINT, SIGTERM, SIGHUP) meanwhile.
// Failures throw BookError, naming `target`.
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
    void putInPlace();

    std::filesystem::path target_;
    std::filesystem::path path_;
    int descriptor_ = -1;
    bool published_ = false;
};

}  // namespace tools
