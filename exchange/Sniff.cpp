#include "exchange/Sniff.h"

#include <fstream>
#include <string>

#include "exchange/Text.h"

namespace exchange {

SourceKind sniff(std::string_view bytes) {
    // Page 0 of a Jet or ACE database: 00 01 00 00, then the engine's name.
    constexpr std::string_view kStart("\0\1\0\0", 4);
    if (bytes.starts_with(kStart)) {
        const std::string_view engine = bytes.substr(kStart.size(), 16);
        if (engine == std::string_view("Standard Jet DB\0", 16) ||
            engine == std::string_view("Standard ACE DB\0", 16))
            return SourceKind::Access;
    }
    if (bytes.find('\0') != std::string_view::npos) return SourceKind::Unknown;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return SourceKind::Unknown;
    bytes.remove_prefix(first);
    constexpr std::string_view kBegin = "BEGIN:VCARD";
    if (text::equalsIgnoreCase(bytes.substr(0, kBegin.size()), kBegin)) return SourceKind::VCard;
    const std::string_view firstLine = bytes.substr(0, bytes.find_first_of("\r\n"));
    if (firstLine.find(',') != std::string_view::npos) return SourceKind::Csv;
    return SourceKind::Unknown;
}

SourceKind sniffFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return SourceKind::Unknown;
    std::string bytes(kSniffBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return sniff(bytes);
}

}  // namespace exchange
