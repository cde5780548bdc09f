#include "mainwindow/ReplaceAccessBook.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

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

// Makes the new names survive a crash; a folder that cannot be synced still
// holds both books.
void syncFolder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// Gives the Access book its second name. A hard link leaves the book's own
// name in place until the converted book replaces it; where the file system
// has no hard links, the book is renamed and its name is empty for a moment.
// False when `kept` is taken.
bool keep(const fs::path& book, const fs::path& kept, bool& linked) {
    linked = ::link(book.c_str(), kept.c_str()) == 0;
    if (linked) return true;
    int error = errno;
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
        if (::renameat2(AT_FDCWD, book.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        error = errno;
    }
    if (error == EEXIST) return false;
    fail("keeping the Access address book", book, kept, error);
}

}  // namespace

fs::path replaceAccessBook(const fs::path& book, const fs::path& converted) {
    for (int number = 1; number <= kMostNames; ++number) {
        const fs::path kept = keptName(book, number);
        bool linked = false;
        if (!keep(book, kept, linked)) continue;
        if (::rename(converted.c_str(), book.c_str()) != 0) {
            const int error = errno;
            if (linked) {
                ::unlink(kept.c_str());
            } else {
                ::renameat2(AT_FDCWD, kept.c_str(), AT_FDCWD, book.c_str(), RENAME_NOREPLACE);
            }
            fail("putting the converted address book in place", converted, book, error);
        }
        syncFolder(book.parent_path());
        return kept;
    }
    fail("finding a free name for the Access address book", book, keptName(book, kMostNames),
         EEXIST);
}
