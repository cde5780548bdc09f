#pragma once

#include <filesystem>

#include "cli/Command.h"

namespace cli {

// import SOURCE [BOOK] [--into-empty]: SOURCE is an Access book, a vCard or
// a CSV file.
struct ImportArguments {
    std::filesystem::path source;
    std::filesystem::path book;
    // BOOK is an empty file that the calling program made and names itself.
    bool intoEmpty = false;
};

// Throws UsageError.
ImportArguments parseImport(const Arguments& arguments);

extern const Command kImport;

}  // namespace cli
