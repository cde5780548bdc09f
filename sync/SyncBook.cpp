/*
 * Opens an existing address book for a sync and turns SQLite failures into messages for the user.
 * The constructor checks the path before SQLite sees it, opens a read-write connection with a busy
 * timeout, and checks the Address table. When the card identity or the SyncState table is missing,
 * it adds it in one transaction; a book that already has both is not written here. failure()
 * builds every later SQLite message from the stored absolute path and adviceForSqlite.
 */
#include "sync/SyncBook.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>

#include "store/TableLayout.h"
#include "store/CardIdentity.h"
#include "sync/SyncError.h"
#include "sync/SyncState.h"

namespace cardsync {
namespace {

constexpr std::chrono::milliseconds kBusyTimeout{5000};

// Extended result codes keep the primary code in their low eight bits, so 517
// (SQLITE_BUSY_SNAPSHOT) masks to 5, SQLITE_BUSY, and gets the busy advice.
std::string adviceForSqlite(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "Another program is writing the book; sync again when it is done.";
        case SQLITE_FULL:
            return "Free some space on the disk, then sync again.";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return "Ask for permission to write the book and its folder, then sync again.";
        case SQLITE_NOTADB:
            return "Name an address book made by \"corvello-db create\".";
        default:
            return "Check the disk that holds the book, then sync again.";
    }
}

}  // namespace

SyncBook::SyncBook(const std::filesystem::path& book) {
    std::error_code error;
    path_ = std::filesystem::absolute(book, error).string();
    // A path that cannot be made absolute is shown as given.
    if (error) path_ = book.string();
    const std::string shown = "\"" + path_ + "\"";
    // Checked before opening so that a missing book or a folder gets its own message instead of a
    // SQLite error.
    if (!std::filesystem::exists(book, error)) {
        throw SyncError("The address book " + shown +
                        " does not exist.\nName an existing book, or make one with "
                        "\"corvello-db create\".");
    }
    if (std::filesystem::is_directory(book, error)) {
        throw SyncError(shown + " is a folder, not an address book.\nName the book's file.");
    }
    try {
        connection_ = std::make_unique<sqlite::Connection>(
            path_, sqlite::Connection::Mode::ReadWrite, kBusyTimeout, std::string());
        transactions_ = std::make_unique<sqlite::Transaction::Statements>(*connection_);
        const auto check = store::inspectAddressTable(*connection_);
        if (check.problem != store::TableCheck::Problem::None) {
            throw SyncError("Cannot sync the address book " + shown + ": " + check.detail +
                            ".\nName an address book made by \"corvello-db create\".");
        }
        // The usual case: both are already present, so opening starts no write transaction.
        if (store::hasCardIdentity(*connection_) && SyncState::exists(*connection_)) return;
        sqlite::Transaction transaction(*transactions_);
        if (!store::hasCardIdentity(*connection_)) store::addCardIdentity(*connection_);
        SyncState::create(*connection_);
        transaction.commit();
    } catch (const sqlite::Failure& failed) {
        throw SyncError(failure("opening", failed));
    }
}

std::string SyncBook::failure(const std::string& doing, const sqlite::Failure& failure) const {
    return "Cannot sync the address book \"" + path_ + "\": SQLite failed " + doing + " it (" +
           failure.message + ").\n" + adviceForSqlite(failure.code);
}

}  // namespace cardsync
