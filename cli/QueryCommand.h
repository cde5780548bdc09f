#pragma once

#include <filesystem>
#include <string>

#include "cli/Command.h"

namespace cli {

// query [--book BOOK] TEXT
struct QueryArguments {
    std::filesystem::path book;
    std::string text;
};

// Throws UsageError.
QueryArguments parseQuery(const Arguments& arguments);

extern const Command kQuery;

}  // namespace cli
