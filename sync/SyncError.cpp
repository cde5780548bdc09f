#include "sync/SyncError.h"

#include <cerrno>
#include <cstring>

namespace cardsync {

std::string inQuotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string adviceFor(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "Free some space on the disk, then sync again.";
        case EACCES:
        case EPERM:
        case EROFS:
            return "Ask for permission to read and write it, then sync again.";
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
            return "Another program holds it; sync again when that program is done.";
        default:
            return "Check the disk or network share that holds it, then sync again.";
    }
}

SyncError SyncError::fromErrno(const std::string& doing, int error) {
    return SyncError(doing + " failed (" + std::strerror(error) + ").\n" + adviceFor(error));
}

}  // namespace cardsync
