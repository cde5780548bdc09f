#include "tools/TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/BookError.h"
#include "tools/Quoted.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// Interruption clean-up: the handler may only use async-signal-safe calls, so
// the temporary file's name waits in a fixed buffer.
constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};
char pendingFile[4096];
volatile std::sig_atomic_t armed = 0;
std::array<bool, kSignals.size()> installed{};

extern "C" void removePendingFile(int signal) {
    if (armed) ::unlink(pendingFile);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Signals that the program already handles or ignores are left alone.
void arm(const fs::path& file) {
    const std::string& name = file.native();
    if (name.size() >= sizeof pendingFile) return;
    std::memcpy(pendingFile, name.c_str(), name.size() + 1);
    armed = 1;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction previous {};
        ::sigaction(kSignals[i], nullptr, &previous);
        if (previous.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = removePendingFile;
        sigemptyset(&action.sa_mask);
        installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

void disarm() {
    armed = 0;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (installed[i]) std::signal(kSignals[i], SIG_DFL);
        installed[i] = false;
    }
}

// Makes the new name survive a crash; some file systems cannot sync a folder,
// and the book is complete either way, so a failure here is not reported.
void syncFolder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

TemporaryFile::TemporaryFile(const fs::path& target) : target_(target) {
    const fs::path folder = target.parent_path();
    // A hidden name: a dot, the target's name, this process and an attempt number.
    std::string stem = ".";
    stem += target.filename().native();
    stem += '.';
    stem += std::to_string(::getpid());
    for (int attempt = 0; descriptor_ < 0; ++attempt) {
        path_ = folder / (stem + "-" + std::to_string(attempt) + ".tmp");
        descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ < 0 && errno != EEXIST) {
            throw BookError::fromErrno(
                target_, "making a new file in the folder " + inQuotes(folder.string()), errno);
        }
    }
    arm(path_);
}

TemporaryFile::~TemporaryFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!published_) ::unlink(path_.c_str());
    disarm();
}

void TemporaryFile::publish() {
    if (::fsync(descriptor_) != 0) {
        throw BookError::fromErrno(target_, "writing " + inQuotes(path_.string()) + " to the disk",
                                   errno);
    }
    putInPlace();
    published_ = true;
    disarm();
    syncFolder(target_.parent_path());
}

// link(2) gives the file its name only if the name is free; the temporary
// name is removed afterwards. File systems without hard links get an
// equally exclusive rename instead.
void TemporaryFile::putInPlace() {
    if (::link(path_.c_str(), target_.c_str()) == 0) {
        ::unlink(path_.c_str());
        return;
    }
    int error = errno;
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) ==
            0) {
            return;
        }
        error = errno;
    }
    if (error == EEXIST) {
        throw BookError(target_, "a file of that name appeared while it was being made",
                        "Choose another file name, or move the other file aside first.");
    }
    throw BookError::fromErrno(target_, "giving " + inQuotes(path_.string()) + " its name", error);
}

}  // namespace tools
