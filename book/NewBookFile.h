#pragma once

#include <filesystem>

#include "files/TemporaryFile.h"

namespace book {

// The temporary file that a new book is written under, beside the book, and
// that gets the book's name only when complete (files::TemporaryFile), with
// its failures told as BookError naming the book.
class NewBookFile {
public:
    explicit NewBookFile(const std::filesystem::path& book);

    const std::filesystem::path& path() const { return file_.path(); }

    // Gives the file the book's name; never over a file that appeared
    // meanwhile.
    void publish();

private:
    static files::TemporaryFile open(const std::filesystem::path& book);

    std::filesystem::path book_;
    files::TemporaryFile file_;
};

}  // namespace book
