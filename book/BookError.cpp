/*
 * Builds the messages for a book that cannot be made. compose joins the quoted path, a reason and
 * advice into one text. Each factory turns a failure into a reason and advice: fromErrno from an
 * errno, fromFailure from a files::Failure, and fromSqlite from an SQLite result code, which it
 * sorts into a kind and answers with the advice for a matching errno.
 */
#include "book/BookError.h"

#include <cerrno>
#include <cstring>

#include "files/Failure.h"
#include "files/Message.h"
#include "store/StoreError.h"

namespace book {
namespace {

std::string compose(const std::filesystem::path& book, const std::string& reason,
                    const std::string& advice) {
    // The result reads: Cannot create the address book, then the quoted path, a colon, the reason
    // and a full stop, and the advice on a line of its own.
    return "Cannot create the address book " + files::inQuotes(book.string()) + ": " + reason +
           ".\n" + advice;
}

}  // namespace

BookError::BookError(const std::filesystem::path& book, const std::string& reason,
                     const std::string& advice)
    : std::runtime_error(compose(book, reason, advice)) {}

BookError BookError::fromErrno(const std::filesystem::path& book, const std::string& doing,
                               int error) {
    return {book, doing + " failed (" + std::strerror(error) + ")", files::adviceFor(error)};
}

BookError BookError::fromFailure(const std::filesystem::path& book, const files::Failure& failure) {
    // Only two codes get advice of their own; every other code goes on to fromErrno.
    if (failure.code() == std::errc::file_exists) {
        return {book, "a file of that name appeared while it was being made",
                "Choose another file name, or move the other file aside first."};
    }
    if (failure.code() == std::errc::filename_too_long) {
        return {book, failure.doing(), "Choose a shorter file name."};
    }
    // The code's value is passed as an errno, both to strerror for the reason and to adviceFor for
    // the advice.
    return fromErrno(book, failure.doing(), failure.code().value());
}

BookError BookError::fromSqlite(const std::filesystem::path& book, int code,
                                const std::string& message) {
    const std::string reason = "SQLite could not write it (" + message + ")";
    // Disk full and read-only get the advice for ENOSPC and EACCES; every other kind gets the
    // advice for EIO.
    switch (store::StoreError::classify(code)) {
        case store::StoreError::Kind::DiskFull:
            return {book, reason, files::adviceFor(ENOSPC)};
        case store::StoreError::Kind::ReadOnly:
            return {book, reason, files::adviceFor(EACCES)};
        default:
            return {book, reason, files::adviceFor(EIO)};
    }
}

}  // namespace book
