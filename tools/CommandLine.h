#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/ExportCards.h"

namespace tools {

// What corvello-db was asked to do.
struct ShowHelp {};
struct ShowVersion {};
struct NoCommand {};
struct CreateBook {
    std::filesystem::path file;
    std::uint64_t sampleCount = 0;
};
// import SOURCE [BOOK]: SOURCE is an Access book, a vCard or a CSV file.
struct ImportBook {
    std::filesystem::path legacy;
    std::filesystem::path file;
};
// export BOOK OUT [--format ...]
struct ExportBook {
    std::filesystem::path book;
    std::filesystem::path out;  // "-" for standard output
    ExportFormat format = ExportFormat::VCard4;
};
// query [--book BOOK] TEXT
struct QueryBook {
    std::filesystem::path book;
    std::string text;
};
// sync BOOK FOLDER
struct SyncFolder {
    std::filesystem::path book;
    std::filesystem::path folder;
};
struct UsageError {
    std::string message;
};
using Command = std::variant<ShowHelp, ShowVersion, NoCommand, CreateBook, ImportBook, ExportBook,
                             QueryBook, SyncFolder, UsageError>;

// Reads the arguments that follow the program's name.
Command parseCommandLine(const std::vector<std::string_view>& arguments);

// The help text, with the usage lines and every option.
std::string_view usage();
// The usage lines alone.
std::string_view synopsis();

}  // namespace tools
