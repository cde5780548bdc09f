#pragma once

#include <filesystem>
#include <string>

namespace files {

// What a name leads to that is not a regular file, in words for a message:
// "a folder", "a named pipe (FIFO)", "a device", "a socket".
std::string typeInWords(std::filesystem::file_type type);

}  // namespace files
