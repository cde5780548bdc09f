/*
 * Joins the action, the quoted file name, the reason and the advice into one what() string, with
 * the advice on the second line.
 */
#include "book/FileError.h"

#include "files/Message.h"

namespace book {

FileError::FileError(const std::string& action, const std::filesystem::path& file,
                     const std::string& reason, const std::string& advice)
    : std::runtime_error("Cannot " + action + " " + files::inQuotes(file.string()) + ": " + reason +
                         ".\n" + advice) {}

}  // namespace book
