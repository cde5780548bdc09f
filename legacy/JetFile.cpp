#include "legacy/JetFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string_view>

namespace legacy {

bool isJetFile(const std::filesystem::path& file) {
    // Page 0 starts with 00 01 00 00, then the engine's name, NUL-terminated.
    constexpr std::string_view kStart("\0\1\0\0", 4);
    constexpr std::string_view kJet("Standard Jet DB\0", 16);
    constexpr std::string_view kAce("Standard ACE DB\0", 16);
    std::array<char, kStart.size() + kJet.size()> header{};
    // Without O_NONBLOCK, opening a named pipe waits for a writer; only a
    // regular file is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat status {};
    ssize_t got = -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        got = ::pread(fd, header.data(), header.size(), 0);
    }
    ::close(fd);
    if (got != static_cast<ssize_t>(header.size())) return false;
    const std::string_view bytes(header.data(), header.size());
    const std::string_view engine = bytes.substr(kStart.size());
    return bytes.starts_with(kStart) && (engine == kJet || engine == kAce);
}

}  // namespace legacy
