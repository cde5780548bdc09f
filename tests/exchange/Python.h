#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/AddressRecord.h"

namespace exchangetest {

// `text` as a JSON string literal.
std::string json(std::string_view text);

// A card's eight fields (and UID) as a JSON object keyed by column name.
std::string json(const store::AddressRecord& fields, std::string_view uid = {});

void writeFile(const std::filesystem::path& file, std::string_view bytes);
std::string readFile(const std::filesystem::path& file);

// Runs tests/exchange/check.py with Debian's python3 (where python3-vobject
// lives). Returns its exit status; what it printed goes to `output`.
int runCheck(const std::vector<std::string>& arguments, std::string& output);

}  // namespace exchangetest
