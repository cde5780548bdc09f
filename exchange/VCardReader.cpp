#include "exchange/VCardReader.h"

#include <stdexcept>

namespace exchange {

Card mapCard(const std::vector<ContentLine>&, std::size_t, FieldSources*) {
    throw std::logic_error("todo");
}
VCardReader::VCardReader(std::istream& in) : lexer_(in) {}
bool VCardReader::next(Card&) { throw std::logic_error("todo"); }
bool VCardReader::nextLines(std::vector<ContentLine>&) { throw std::logic_error("todo"); }

}  // namespace exchange
