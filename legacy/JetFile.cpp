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
    // Without waiting: opening a named pipe to read would wait for a writer.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status {};
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    const bool read = regular && ::pread(descriptor, header.data(), header.size(), 0) ==
                                     static_cast<ssize_t>(header.size());
    ::close(descriptor);
    if (!read) return false;
    const std::string_view bytes(header.data(), header.size());
    const std::string_view engine = bytes.substr(kStart.size());
    return bytes.starts_with(kStart) && (engine == kJet || engine == kAce);
}

}  // namespace legacy
