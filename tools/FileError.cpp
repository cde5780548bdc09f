/*
 * Builds a runtime_error reading "Cannot ACTION" with the quoted file name, then ": REASON.", then
 * the advice on a second line.
 */
#include "tools/FileError.h"

#include "tools/Quoted.h"

namespace tools {

FileError::FileError(const std::string& action, const std::filesystem::path& file,
                     const std::string& reason, const std::string& advice)
    : std::runtime_error("Cannot " + action + " " + inQuotes(file.string()) + ": " + reason +
                         ".\n" + advice) {}

}  // namespace tools
