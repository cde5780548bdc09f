/*
 * Builds a SyncError from an errno value: the step that failed, the system's text for the error,
 * then advice that fits it.
 */
#include "sync/SyncError.h"

#include <cerrno>
#include <cstring>

namespace cardsync {

SyncError SyncError::fromErrno(const std::string& doing, int error) {
    return SyncError(doing + " failed (" + std::strerror(error) + ").\n" +
                     files::adviceFor(error, "sync again"));
}

}  // namespace cardsync
