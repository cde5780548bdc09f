/*
 * Builds a new address book and puts it in place without overwriting any file. newBookPath
 * resolves and checks the name, TemporaryFile makes an empty file beside it, BookWriter fills that
 * file through SQLite (table, card-identity script, one insert per card), and publish() syncs it
 * and gives it the book's name. The sample overload first checks free space, then feeds
 * SampleCards through the same path. Failures surface as BookError naming the book, not the
 * temporary file.
 */
#include "tools/MakeAddressBook.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "store/AddressRecord.h"
#include "store/CardIdentity.h"
#include "store/Schema.h"
#include "tools/BookError.h"
#include "tools/FreeSpace.h"
#include "tools/Progress.h"
#include "tools/Quoted.h"
#include "tools/SampleCards.h"
#include "tools/TemporaryFile.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// Numbered placeholders tie column i to bind parameter i+1, which insertCards relies on. With
// three fields, the values read ?1, ?2, ?3, followed by the UID expression, which takes no
// parameter.
std::string insertCard() {
    std::string columns;
    std::string values;
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        columns += (i > 0 ? ", " : "") + inQuotes(store::kColumnNames[i]);
        values += (i > 0 ? ", ?" : "?") + std::to_string(i + 1);
    }
    // Each card gets its UID here rather than from the trigger.
    columns += ", " + inQuotes(store::kUidColumn);
    values += ", " + store::newUidExpression();
    return "INSERT INTO " + inQuotes(store::kTableName) + " (" + columns + ") VALUES (" + values +
           ")";
}

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// A connection to the temporary file, whose failures name the book.
class BookWriter {
public:
    BookWriter(const fs::path& file, const fs::path& book) : book_(book) {
        sqlite3* db = nullptr;
        const int code = sqlite3_open_v2(file.c_str(), &db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
        // Stored before the check because SQLite can hand back a handle even when opening fails.
        // That way fail() can read its message and the deleter still closes it.
        db_.reset(db);
        if (code != SQLITE_OK) fail(code);
    }

    void execute(const std::string& sql) {
        const int code = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) fail(code);
    }

    void insertCards(const CardSource& cards) {
        const std::string sql = insertCard();
        sqlite3_stmt* prepared = nullptr;
        const int code = sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &prepared, nullptr);
        // Owned before the check, so the statement is finalized on every exit, including a throw
        // from fail() or a failed step.
        const Statement insert(prepared);
        if (code != SQLITE_OK) fail(code);

        NewCard card;
        while (cards(card)) {
            for (std::size_t column = 0; column < store::kFieldCount; ++column) {
                const int parameter = static_cast<int>(column) + 1;
                if (const auto& value = card[column]) {
                    // SQLITE_STATIC binds without copying, so the card's text must stay unchanged
                    // until sqlite3_step below has run. The next cards(card) call comes only after
                    // that.
                    sqlite3_bind_text64(insert.get(), parameter, value->data(), value->size(),
                                        SQLITE_STATIC, SQLITE_UTF8);
                } else {
                    sqlite3_bind_null(insert.get(), parameter);
                }
            }
            const int stepped = sqlite3_step(insert.get());
            if (stepped != SQLITE_DONE) fail(stepped);
            // Reset lets the same prepared statement run for the next card. Every parameter is
            // bound again each round, so no binding carries over from the previous card.
            sqlite3_reset(insert.get());
        }
    }

    void close() {
        const int code = sqlite3_close(db_.get());
        if (code != SQLITE_OK) fail(code);
        // Ownership is dropped only after a successful close, so the deleter does not close the
        // handle a second time. After a failure the handle is kept, so fail() can still read its
        // message.
        db_.release();
    }

private:
    [[noreturn]] void fail(int code) {
        throw BookError::fromSqlite(book_, code,
                                    db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code));
    }

    fs::path book_;
    std::unique_ptr<sqlite3, CloseDatabase> db_;
};

}  // namespace

// The file counts only once it is complete and synced, so SQLite need not
// journal or sync while writing it.
void writeAddressBook(const fs::path& file, const fs::path& book, const CardSource& cards) {
    BookWriter writer(file, book);
    // Journaling and syncing are set before BEGIN, and the whole book is filled in one transaction
    // rather than committing each insert.
    writer.execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
    writer.execute(store::createAddressTable());
    writer.execute(store::cardIdentityScript(true));
    writer.insertCards(cards);
    writer.execute("COMMIT");
    writer.close();
}

namespace {

void requireNew(const fs::path& book) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(book, error))) {
        throw BookError(book, "a file of that name already exists",
                        "Choose another file name, or move the existing file aside first; "
                        "corvello-db never overwrites a file.");
    }
    const fs::path folder = book.parent_path();
    const auto status = fs::status(folder, error);
    if (status.type() == fs::file_type::not_found) {
        throw BookError(book, "the folder \"" + folder.string() + "\" does not exist",
                        "Create the folder first, or give a file in a folder that exists.");
    }
    if (fs::status_known(status) && !fs::is_directory(status)) {
        throw BookError(book, "\"" + folder.string() + "\" is not a folder",
                        "Give a file in a folder that exists.");
    }
    // pathconf gives -1 when there is no limit or it cannot tell, and the > 0 test then skips the
    // check. With a limit of 255, a 256-byte name is refused.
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
    // Normalizing keeps a trailing separator, so "books/" or "." end with an empty file name and
    // are refused just below.
    const fs::path book = fs::absolute(file, error).lexically_normal();
    if (error) throw BookError::fromErrno(file, "finding the current folder", error.value());
    if (!book.has_filename()) {
        throw BookError(book, "this names a folder, not a file",
                        "Give the name of the new file, e.g. \"Address.mdb\".");
    }
    requireNew(book);
    return book;
}

fs::path makeAddressBook(const fs::path& file, const CardSource& cards) {
    const fs::path book = newBookPath(file);
    // The temporary file lives in the book's own folder, so publish() can rename it in place. If
    // writing throws, its destructor removes it.
    TemporaryFile temporary(book);
    writeAddressBook(temporary.path(), book, cards);
    temporary.publish();
    return book;
}

fs::path makeAddressBook(const fs::path& file, std::uint64_t sampleCount, Progress* progress) {
    requireRoom(newBookPath(file), sampleBookSize(sampleCount), sampleCount);
    if (progress) progress->setTotal(sampleCount);
    SampleCards samples;
    store::AddressRecord sample;
    std::uint64_t made = 0;
    // Progress is advanced before the stop test, so the last call reports made == sampleCount.
    // With a count of 0, the first call returns false and the book is left empty.
    return makeAddressBook(file, [&](NewCard& card) {
        if (progress) progress->advance(made);
        if (made == sampleCount) return false;
        ++made;
        samples.next(sample);
        std::copy(sample.values.begin(), sample.values.end(), card.begin());
        return true;
    });
}

}  // namespace tools
