#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/AddressRecord.h"

namespace exchangetest {

// Cards whose values are hard on a writer: separators and escapes, line
// breaks, tabs, characters outside the BMP, right-to-left text, 100,000
// characters, and a card with a different value in each field. Each has a
// name for the test's report.
std::vector<std::pair<std::string, store::AddressRecord>> nastyCards();

}  // namespace exchangetest
