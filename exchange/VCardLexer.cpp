#include "exchange/VCardLexer.h"

#include <stdexcept>

namespace exchange {

const Parameter* ContentLine::parameter(std::string_view) const { throw std::logic_error("todo"); }
std::vector<std::string> ContentLine::types() const { throw std::logic_error("todo"); }
bool ContentLine::hasType(std::string_view) const { throw std::logic_error("todo"); }
VCardLexer::VCardLexer(std::istream& in) : in_(in) {}
bool VCardLexer::next(ContentLine&) { throw std::logic_error("todo"); }
std::string unescapeText(std::string_view) { throw std::logic_error("todo"); }
std::vector<std::string> components(std::string_view) { throw std::logic_error("todo"); }

}  // namespace exchange
