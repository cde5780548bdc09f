#include "legacy/JetFile.h"

#include <array>
#include <fstream>
#include <string_view>

namespace legacy {

bool isJetFile(const std::filesystem::path& file) {
    // Page 0 starts with 00 01 00 00, then the engine's name, NUL-terminated.
    constexpr std::string_view kStart("\0\1\0\0", 4);
    constexpr std::string_view kJet("Standard Jet DB\0", 16);
    constexpr std::string_view kAce("Standard ACE DB\0", 16);
    std::array<char, kStart.size() + kJet.size()> header{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(header.data(), header.size())) return false;
    const std::string_view bytes(header.data(), header.size());
    const std::string_view engine = bytes.substr(kStart.size());
    return bytes.starts_with(kStart) && (engine == kJet || engine == kAce);
}

}  // namespace legacy
