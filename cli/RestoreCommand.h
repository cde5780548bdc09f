#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/Command.h"

namespace cli {

// restore BOOK UID... | restore BOOK --all
struct RestoreArguments {
    std::filesystem::path book;
    // Empty for --all.
    std::vector<std::string> uids;
};

// Throws UsageError.
RestoreArguments parseRestore(const Arguments& arguments);

extern const Command kRestore;

}  // namespace cli
