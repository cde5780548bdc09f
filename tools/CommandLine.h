#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tools {

// What corvello-db was asked to do.
struct ShowHelp {};
struct ShowVersion {};
struct NoCommand {};
struct CreateBook {
    std::filesystem::path file;
    std::uint64_t sampleCount = 0;
};
struct ImportBook {
    std::filesystem::path legacy;
    std::filesystem::path file;
};
struct UsageError {
    std::string message;
};
using Command = std::variant<ShowHelp, ShowVersion, NoCommand, CreateBook, ImportBook, UsageError>;

// Reads the arguments that follow the program's name.
Command parseCommandLine(const std::vector<std::string_view>& arguments);

// The help text, with the usage lines and every option.
std::string_view usage();
// The usage lines alone.
std::string_view synopsis();

}  // namespace tools
