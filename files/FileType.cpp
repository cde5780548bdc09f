/*
 * Turns a file type into the words a message uses for what a name leads to.
 */
#include "files/FileType.h"

namespace files {

std::string typeInWords(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
        case file_type::directory:
            return "a folder";
        case file_type::fifo:
            return "a named pipe (FIFO)";
        case file_type::character:
        case file_type::block:
            return "a device";
        case file_type::socket:
            return "a socket";
        // Every type without a case, regular files and symbolic links included, gets this phrase.
        default:
            return "a special file";
    }
}

}  // namespace files
