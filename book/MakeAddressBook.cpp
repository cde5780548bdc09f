/*
 * Makes new address books. newBookPath resolves and checks the name, NewBookFile gives a temporary
 * file beside the book, writeBook fills that file with the table and the cards a CardSource gives,
 * and publish gives it the book's name. The order matters: the name is refused before anything is
 * written, and the file is renamed only after its transaction has committed and the connection has
 * closed. SQLite failures while writing become a BookError that names the book, not the temporary
 * file. The sample overload checks disk room first, then feeds makeAddressBook from SampleCards
 * through a counting lambda.
 */
#include "book/MakeAddressBook.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

#include "book/BookError.h"
#include "book/FreeSpace.h"
#include "book/NewBookFile.h"
#include "book/SampleCards.h"
#include "files/Message.h"
#include "files/ResolvedPath.h"
#include "store/AddressRecord.h"
#include "store/NewBook.h"
#include "store/Sqlite.h"

namespace book {
namespace {

namespace fs = std::filesystem;

// The file counts only once it is complete and synced, so SQLite need not
// journal or sync while writing it.
void writeBook(const fs::path& file, const CardSource& cards) {
    sqlite::Connection book(file.string(), sqlite::Connection::Mode::Create);
    // Every insert runs inside the one transaction opened here and committed below. With no
    // journal, a write that fails part way leaves a broken file, but that file still has only its
    // temporary name.
    book.execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
    {
        // The inner block ends newBook before COMMIT; finish() has to come after the last insert.
        store::NewBook newBook(book);
        NewCard card;
        // The same `card` is handed to every call, so a source must set every value it means to
        // write, or the previous card's value stays.
        while (cards(card)) {
            const auto written = newBook.cards().insert(card);
            // A table we just made has no rules that drop or refuse a card.
            if (written.outcome != store::Written::Outcome::Done) {
                // Raised as an SQLite failure so that writeAddressBook reports it as a BookError,
                // like any other failed write.
                throw sqlite::Failure{SQLITE_INTERNAL, "a card was not written: " + written.reason};
            }
        }
        newBook.finish();
    }
    book.execute("COMMIT");
    // Closed before the caller publishes, so the file gets the book's name only once it is fully
    // written.
    book.close();
}

}  // namespace

void writeAddressBook(const fs::path& file, const fs::path& book, const CardSource& cards) {
    try {
        writeBook(file, cards);
    } catch (const sqlite::Failure& failure) {
        // Only sqlite::Failure is translated here; the message names `book`, the name the user
        // asked for, not the temporary file being written.
        throw BookError::fromSqlite(book, failure.code, failure.message);
    }
}

namespace {

void requireNew(const fs::path& book) {
    std::error_code error;
    // symlink_status rather than status, so a symbolic link of that name counts even when it
    // points nowhere. A status that cannot be read does not count as existing here.
    if (fs::exists(fs::symlink_status(book, error))) {
        throw BookError(book, "a file of that name already exists",
                        "Choose another file name, or move the existing file aside first; "
                        "corvello-db never overwrites a file.");
    }
    const fs::path folder = book.parent_path();
    const auto status = fs::status(folder, error);
    // When the folder's status cannot be read, this check and the next both pass; only a folder
    // known to be missing, or known to be something else, is refused.
    if (status.type() == fs::file_type::not_found) {
        throw BookError(book, "the folder " + files::inQuotes(folder.string()) + " does not exist",
                        "Create the folder first, or give a file in a folder that exists.");
    }
    if (fs::status_known(status) && !fs::is_directory(status)) {
        throw BookError(book, files::inQuotes(folder.string()) + " is not a folder",
                        "Give a file in a folder that exists.");
    }
    // pathconf gives -1 when there is no limit or it fails, and then the check is skipped. The
    // length is in bytes: with a limit of 255, a 256-byte name is refused.
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest > 0 && book.filename().native().size() > static_cast<std::size_t>(longest)) {
        throw BookError(book,
                        "the name is longer than " + std::to_string(longest) +
                            " bytes, the most that the folder's file system allows",
                        "Choose a shorter file name.");
    }
}

}  // namespace

fs::path newBookPath(const fs::path& file) {
    std::error_code error;
    const fs::path book = files::resolvedPath(file, error);
    if (error) throw BookError::fromErrno(file, "finding the current folder", error.value());
    // The name is taken from `file` as given rather than from the resolved path, so "books/"
    // (empty name), "." and ".." are caught even if resolving would remove them.
    const fs::path name = file.filename();
    if (name.empty() || name == "." || name == "..") {
        throw BookError(book, "this names a folder, not a file",
                        "Give the name of the new file, e.g. \"Address.mdb\".");
    }
    requireNew(book);
    return book;
}

fs::path makeAddressBook(const fs::path& file, const CardSource& cards) {
    const fs::path book = newBookPath(file);
    NewBookFile temporary(book);
    writeAddressBook(temporary.path(), book, cards);
    // Runs only after writeAddressBook has returned, so a failed write never gets the book's name.
    temporary.publish();
    return book;
}

fs::path makeAddressBook(const fs::path& file, std::uint64_t sampleCount,
                         const Progress& progress) {
    // Checked before SampleCards or any file exists. newBookPath runs again inside
    // makeAddressBook.
    requireRoom(newBookPath(file), sampleBookSize(sampleCount), sampleCount);
    SampleCards samples;
    store::AddressRecord sample;
    std::uint64_t made = 0;
    // Progress is told before each card and once more at the end. For sampleCount 2 the calls are
    // (0,2), (1,2) and (2,2), and the third call returns false.
    return makeAddressBook(file, [&](NewCard& card) {
        if (progress) progress(made, sampleCount);
        if (made == sampleCount) return false;
        ++made;
        samples.next(sample);
        // `sample` outlives each call and is rewritten only by the next one, which is as long as
        // CardSource needs the card's texts to stay valid.
        std::copy(sample.values.begin(), sample.values.end(), card.begin());
        return true;
    });
}

}  // namespace book
