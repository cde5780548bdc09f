#include "exchange/Sniff.h"

#include <stdexcept>

namespace exchange {

SourceKind sniff(std::string_view) { throw std::logic_error("todo"); }
SourceKind sniffFile(const std::filesystem::path&) { throw std::logic_error("todo"); }

}  // namespace exchange
