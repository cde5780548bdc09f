#pragma once

#include <string>
#include <string_view>

// The pieces that every message a user sees is made of.
namespace files {

// The text between double quotes, as messages show names of files, folders,
// tables and arguments. (SQL names are quoted by store::quoted.)
inline std::string inQuotes(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

// What to do about a system call that failed with the error number `error`
// on a file or folder: free space, get permission, wait for another
// program, or check the disk. `again` ends the advice: "try again", "sync
// again".
std::string adviceFor(int error, std::string_view again = "try again");

}  // namespace files
