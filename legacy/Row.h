#pragma once

#include <optional>
#include <string>
#include <vector>

namespace legacy {

// One stored value: std::nullopt where the file holds no value (NULL), which
// Jet keeps apart from empty text. Text is UTF-8, line breaks as stored.
using Value = std::optional<std::string>;
// The values of one row, in the order in which the columns were asked for.
using Row = std::vector<Value>;

}  // namespace legacy
