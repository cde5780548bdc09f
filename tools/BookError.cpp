/*
 * Builds the exceptions raised when writing an address book fails. Each message names the book,
 * then gives the reason, then one line of advice on a line of its own. fromErrno picks the advice
 * from a system error number, and fromSqlite picks it from the kind store::StoreError::classify
 * gives a SQLite code. Both fall back to the disk-trouble advice for anything they do not single
 * out.
 */
#include "tools/BookError.h"

#include <cerrno>
#include <cstring>

#include "store/StoreError.h"

namespace tools {
namespace {

std::string compose(const std::filesystem::path& book, const std::string& reason,
                    const std::string& advice) {
    // With book "/x/a.mdb", reason "write failed (No space left on device)" and the disk-full
    // advice, the message reads: Cannot create the address book "/x/a.mdb": write failed (No space
    // left on device). It is followed by a newline and then the advice.
    return "Cannot create the address book \"" + book.string() + "\": " + reason + ".\n" + advice;
}

constexpr const char* kDiskFull = "Free some space on the disk, then try again.";
constexpr const char* kNoPermission =
    "Choose a folder you may write to, or ask for permission to write to this one.";
constexpr const char* kDiskTrouble =
    "Check the disk or network share that holds the folder, then try again.";

}  // namespace

BookError::BookError(const std::filesystem::path& book, const std::string& reason,
                     const std::string& advice)
    : std::runtime_error(compose(book, reason, advice)) {}

BookError BookError::fromErrno(const std::filesystem::path& book, const std::string& doing,
                               int error) {
    const std::string reason = doing + " failed (" + std::strerror(error) + ")";
    // A full quota (EDQUOT) gets the same advice as a full disk. A read-only file system (EROFS)
    // gets the same advice as a denied permission.
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return {book, reason, kDiskFull};
        case EACCES:
        case EPERM:
        case EROFS:
            return {book, reason, kNoPermission};
        default:
            return {book, reason, kDiskTrouble};
    }
}

BookError BookError::fromSqlite(const std::filesystem::path& book, int code,
                                const std::string& message) {
    const std::string reason = "SQLite could not write it (" + message + ")";
    switch (store::StoreError::classify(code)) {
        case store::StoreError::Kind::DiskFull:
            return {book, reason, kDiskFull};
        case store::StoreError::Kind::ReadOnly:
            return {book, reason, kNoPermission};
        default:
            return {book, reason, kDiskTrouble};
    }
}

}  // namespace tools
