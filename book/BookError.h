#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace files {
class Failure;
}

namespace book {

// Why an address book could not be made. what() is a complete message for the
// user: the book, what went wrong and what to do about it.
class BookError : public std::runtime_error {
public:
    BookError(const std::filesystem::path& book, const std::string& reason,
              const std::string& advice);

    // A failed system call; `doing` says what it was doing, e.g.
    // "writing the folder \"/home/ann\"".
    static BookError fromErrno(const std::filesystem::path& book, const std::string& doing,
                               int error);
    // A failed operation on the book's file or folder.
    static BookError fromFailure(const std::filesystem::path& book, const files::Failure& failure);
    // A failed SQLite call, with its result code and message.
    static BookError fromSqlite(const std::filesystem::path& book, int code,
                                const std::string& message);
};

}  // namespace book
