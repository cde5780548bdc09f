#pragma once

#include <string>
#include <string_view>

namespace book {

// Why a file cannot be imported, told from its first bytes when it is none
// of the kinds import reads: what it looks like instead, and what to do.
struct UnknownSource {
    std::string reason;
    std::string advice;
};

UnknownSource describeUnknownSource(std::string_view firstBytes);

}  // namespace book
