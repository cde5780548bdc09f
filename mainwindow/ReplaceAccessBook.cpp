#include "mainwindow/ReplaceAccessBook.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "files/NameIfFree.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMostNames = 1000;

fs::path keptName(const fs::path& book, int number) {
    const std::string label =
        number == 1 ? " (Access)" : " (Access " + std::to_string(number) + ")";
    return book.parent_path() / (book.stem().string() + label + book.extension().string());
}

[[noreturn]] void fail(const char* doing, const fs::path& from, const fs::path& to, int error) {
    throw fs::filesystem_error(doing, from, to, std::error_code(error, std::generic_category()));
}

}  // namespace

// The Access book gets its second name first. A hard link leaves the book's
// own name in place until the converted book replaces it; where the file
// system has no hard links, the book is renamed and its name is empty for a
// moment. What got the second name is checked to be the Access book before
// anything replaces it.
std::optional<fs::path> replaceAccessBook(const fs::path& book, const fs::path& converted,
                                          const files::Identity& access) {
    for (int number = 1; number <= kMostNames; ++number) {
        const fs::path kept = keptName(book, number);
        const files::NewName added = files::addName(book, kept);
        if (added == files::NewName::Taken) continue;
        const auto undo = [&] {
            if (added == files::NewName::Linked) {
                ::unlink(kept.c_str());
            } else {
                files::moveIfFree(kept, book);
            }
        };
        if (files::identityOf(kept) != access) {
            undo();
            return std::nullopt;
        }
        if (::rename(converted.c_str(), book.c_str()) != 0) {
            const int error = errno;
            undo();
            fail("putting the converted address book in place", converted, book, error);
        }
        files::syncFolder(book.parent_path());
        return kept;
    }
    fail("finding a free name for the Access address book", book, keptName(book, kMostNames),
         EEXIST);
}
