/*
 * Opens a sync's address book through store::ExistingBook, passing it the SyncState functions for
 * checking and making that table. Every opening failure becomes a SyncError that tells the user
 * what to do. Opening errors are sorted by the store's error kind. Failures of SQLite later in the
 * sync go through failure(), which shares the same advice by result code.
 */
#include "sync/BookFile.h"

#include <sqlite3.h>

#include "sync/SyncError.h"
#include "sync/SyncState.h"

namespace cardsync {
namespace {

namespace fs = std::filesystem;
using store::StoreError;

std::string adviceForSqlite(int code) {
    // Only the low byte, the primary result code, picks the advice. An extended code such as
    // SQLITE_BUSY_SNAPSHOT therefore gets the same text as SQLITE_BUSY.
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

std::string failureMessage(const std::string& path, const std::string& doing, int code,
                           const std::string& message) {
    return "Cannot sync the address book \"" + path + "\": SQLite failed " + doing + " it (" +
           message + ").\n" + adviceForSqlite(code);
}

// The sync's own message for a book that could not be opened.
SyncError openingFailed(const StoreError& error) {
    const std::string shown = "\"" + error.file() + "\"";
    switch (error.kind()) {
        case StoreError::Kind::FileMissing:
            return SyncError("The address book " + shown +
                             " does not exist.\nName an existing book, or make one: a new, empty "
                             "one with the command corvello-db create " +
                             shown +
                             ", or one with the cards of a vCard, CSV or Access file with the "
                             "command corvello-db import FILE " +
                             shown + ".");
        case StoreError::Kind::NotAFile: {
            // An error while checking is ignored, and the path then counts as not being a folder.
            std::error_code ignored;
            const bool folder = fs::is_directory(error.file(), ignored);
            return SyncError(shown + (folder ? " is a folder" : " is not a file") +
                             ", not an address book.\nName the book's file.");
        }
        case StoreError::Kind::TableMissing:
        case StoreError::Kind::ColumnMissing:
            return SyncError("Cannot sync the address book " + shown + ": " + error.reason() +
                             ".\nName an address book made by \"corvello-db create\".");
        // Other kinds get the message of a failed SQLite call, with advice chosen by
        // error.sqliteCode().
        default:
            return SyncError(
                failureMessage(error.file(), "opening", error.sqliteCode(), error.sqliteMessage()));
    }
}

store::ExistingBook open(const fs::path& book) {
    try {
        return store::ExistingBook(book, store::ExistingBook::Use::Own, StoreError::Operation::Open,
                                   {&SyncState::exists, &SyncState::create});
    } catch (const StoreError& error) {
        // Only StoreError is translated here; any other exception passes through unchanged.
        throw openingFailed(error);
    }
}

}  // namespace

BookFile::BookFile(const fs::path& book) : book_(open(book)) {}

std::string BookFile::failure(const std::string& doing, const sqlite::Failure& failure) const {
    return failureMessage(path(), doing, failure.code, failure.message);
}

}  // namespace cardsync
