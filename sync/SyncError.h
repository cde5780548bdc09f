#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "files/Message.h"

namespace cardsync {

// Why a sync could not run at all. what() is a complete message for the
// user: what failed, on which file or folder, and what to do.
class SyncError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // A failed system call on `what` (a quoted file or folder name), with the
    // advice that fits the error number.
    static SyncError fromErrno(const std::string& doing, int error);
};

using files::inQuotes;

}  // namespace cardsync
