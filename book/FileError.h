#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace book {

// A file that a command could not read or write. what() is a complete message
// for the user: "Cannot <action> "<file>": <reason>.\n<advice>".
class FileError : public std::runtime_error {
public:
    FileError(const std::string& action, const std::filesystem::path& file,
              const std::string& reason, const std::string& advice);
};

}  // namespace book
