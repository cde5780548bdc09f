#include "exchange/VCardWriter.h"

#include <stdexcept>

namespace exchange {

std::vector<std::string> fieldLines(const store::AddressRecord&, VCardVersion) {
    throw std::logic_error("todo");
}
std::string escapeText(std::string_view) { throw std::logic_error("todo"); }
std::string foldLine(std::string_view) { throw std::logic_error("todo"); }
VCardWriter::VCardWriter(std::ostream& out, VCardVersion version) : out_(out), version_(version) {}
void VCardWriter::write(const Card&) { throw std::logic_error("todo"); }

}  // namespace exchange
