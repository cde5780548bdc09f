#pragma once

#include <cstdint>
#include <filesystem>

#include "cli/Command.h"

namespace cli {

// create [FILE] [--sample N]
struct CreateArguments {
    std::filesystem::path file;
    std::uint64_t sampleCount = 0;
};

// Throws UsageError.
CreateArguments parseCreate(const Arguments& arguments);

extern const Command kCreate;

}  // namespace cli
