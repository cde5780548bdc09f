#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace exchange {

// A vCard date as a person writes it: "15 January 1980", or "3 February" for
// a date without a year. Read: "1980-01-15", "19800115", a time after "T"
// (ignored), "--0203" and "--02-03" (no year), and Apple's year 1604, which
// stands for no year. Anything else is returned as it is.
std::string readableDate(std::string_view date);

// The way back: "15 January 1980" gives "1980-01-15", "3 February" gives
// "--02-03"; none for text that is not such a date.
std::optional<std::string> vcardDate(std::string_view readable);

}  // namespace exchange
