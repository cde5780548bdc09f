#pragma once

#include <filesystem>

#include "cli/Command.h"

namespace cli {

// sync BOOK FOLDER
struct SyncArguments {
    std::filesystem::path book;
    std::filesystem::path folder;
};

// Throws UsageError.
SyncArguments parseSync(const Arguments& arguments);

extern const Command kSync;

}  // namespace cli
