#include "exchange/Csv.h"

#include <stdexcept>

namespace exchange {

CsvWriter::CsvWriter(std::ostream& out) : out_(out) {}
void CsvWriter::write(const store::AddressRecord&) { throw std::logic_error("todo"); }
CsvReader::CsvReader(std::istream& in) : in_(in) {}
bool CsvReader::next(Card&) { throw std::logic_error("todo"); }
bool CsvReader::readRow(std::vector<std::string>&) { throw std::logic_error("todo"); }

}  // namespace exchange
