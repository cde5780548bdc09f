/*
 * Turns the error number of a failed file operation into advice that ends with the caller's
 * `again` words. For example, ENOSPC with "sync again" gives "Free some space on the disk, then
 * sync again."
 */
#include "files/Message.h"

#include <cerrno>

namespace files {

std::string adviceFor(int error, std::string_view again) {
    // Copied into a std::string so that it can be joined to the literals with +.
    const std::string then(again);
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "Free some space on the disk, then " + then + ".";
        case EACCES:
        case EPERM:
        case EROFS:
            return "Ask for permission to write there, or choose a folder you may write to, "
                   "then " +
                   then + ".";
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
            return "Another program holds it; " + then + " when that program is done.";
        default:
            return "Check the disk or network share that holds it, then " + then + ".";
    }
}

}  // namespace files
