/*
 * Builds the user's message for a StoreError and sorts SQLite result codes into its kinds.
 * compose() joins a sentence for the operation with the file and reason, then advice chosen by
 * kind, and for saves a reminder that the edits remain. fromSqlite() classifies the code, wraps
 * SQLite's text in a plain reason for the kinds it knows, builds the error and stores the original
 * code and message beside it.
 */
#include "store/StoreError.h"

#include <sqlite3.h>

#include "store/AddressRecord.h"
#include "store/BookObjects.h"
#include "store/Schema.h"

namespace store {
namespace {

// Each enumerator returns inside the switch; the final return is reached only for a value outside
// the enumeration, giving an empty action.
std::string action(StoreError::Operation operation) {
    switch (operation) {
        case StoreError::Operation::Open:
            return "Cannot open the address book";
        case StoreError::Operation::Read:
            return "Cannot read the address book";
        case StoreError::Operation::Save:
            return "Cannot save the card to the address book";
        case StoreError::Operation::Add:
            return "Cannot add a card to the address book";
        case StoreError::Operation::Delete:
            return "Cannot delete the card from the address book";
        case StoreError::Operation::Restore:
            return "Cannot bring back a deleted card to the address book";
        case StoreError::Operation::Merge:
            return "Cannot merge the cards of the address book";
    }
    return {};
}

// Kinds may share advice: NotAFile with NotADatabase, and the three table problems, whose text
// names the required table and columns from the schema constants.
std::string advice(StoreError::Kind kind, const std::string& file) {
    using Kind = StoreError::Kind;
    switch (kind) {
        case Kind::FileMissing:
            // The file path is repeated inside quotes in both commands, so the user can copy them
            // as written.
            return "Put the address book there, or make one: a new, empty one with the command "
                   "corvello-db create \"" +
                   file +
                   "\", or one with the cards of a vCard, CSV or Access file with the command "
                   "corvello-db import FILE \"" +
                   file + "\".";
        case Kind::FolderMissing:
            return "Start the program again from a folder that exists.";
        case Kind::NotAFile:
        case Kind::NotADatabase:
            return "Restore the address book from a backup, or move this file aside and make a "
                   "new address book with the command: corvello-db create";
        case Kind::TableMissing:
        case Kind::ColumnMissing:
        case Kind::TableUnusable:
            return "An address book needs a table " + quoted(kTableName) +
                   " with the text columns " + columnNamesInWords() +
                   ". Make a new one with the command: corvello-db create";
        case Kind::ReadOnly:
            return "Make the file and its folder writable for you, then try again.";
        case Kind::NoAccess:
            return "Ask the file's owner to let you read and write it, or copy it to a folder of "
                   "your own, then start the program again.";
        case Kind::Busy:
            return "Another program is using the address book. Wait a moment, then try again.";
        case Kind::DiskFull:
            return "Free some space on the disk, then try again.";
        case Kind::IoError:
            return "Check the disk or network share that holds the file, then try again.";
        case Kind::CardDeleted:
            return "Another program deleted this card. You can keep its text as a new card, or "
                   "let it go.";
        case Kind::LayoutTaken:
            return "Nothing was changed. Mend the table with the program that made it, or use "
                   "a new book: corvello-db import can make one from an export of this one.";
        case Kind::NothingKept:
            // Both numbers come from the retention constants, so the text follows them if they
            // change.
            return "A deleted card can be brought back for " + std::to_string(kKeptDays) +
                   " days, or longer while it is among the last " + std::to_string(kKeptCards) +
                   " deleted; the command \"corvello-db deleted\" lists those kept.";
        case Kind::NoSuchCard:
            return "Nothing was changed. \"corvello-db duplicates\" and \"corvello-db export\" "
                   "show the cards' UIDs.";
        case Kind::Conflict:
            return "Keep your text, and the other program's goes to a line of \"Other\" that "
                   "says where it came from; or take the other program's text instead of yours.";
        case Kind::Refused:
            return "The address book's own rules did not take the card. Change the card, for "
                   "example so that it does not repeat another card, or ask whoever set up the "
                   "book's table about its rules.";
        case Kind::NotOpen:
            return "Close the program, mend the problem reported when it started, then start it "
                   "again.";
        case Kind::Failed:
            return "Try again; if it keeps failing, restore the file from a backup.";
    }
    return {};
}

std::string compose(StoreError::Operation operation, StoreError::Kind kind, const std::string& file,
                    const std::string& reason) {
    // Example: Open, Busy, file book.db and reason "the file is locked by another program
    // (database is locked)" give Cannot open the address book "book.db": followed by that reason,
    // a full stop, a newline and the Busy advice. A reason already ending in a full stop would
    // show two.
    std::string text =
        action(operation) + " \"" + file + "\": " + reason + ".\n" + advice(kind, file);
    if (operation == StoreError::Operation::Save) {
        text += "\nYour changes are still on the card.";
    }
    return text;
}

}  // namespace

// compose() reads file and reason while they are still parameters; the members are initialized
// after the base, so their moves happen only once the message is built.
StoreError::StoreError(Operation operation, Kind kind, std::string file, std::string reason)
    : std::runtime_error(compose(operation, kind, file, reason)),
      operation_(operation),
      kind_(kind),
      file_(std::move(file)),
      reason_(std::move(reason)) {}

StoreError::Kind StoreError::classify(int sqliteCode) {
    // Masking the low byte turns an extended code into its primary one: SQLITE_IOERR_READ, 266,
    // becomes 266 & 0xff = 10, SQLITE_IOERR.
    switch (sqliteCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Kind::Busy;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return Kind::ReadOnly;
        case SQLITE_FULL:
            return Kind::DiskFull;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            return Kind::IoError;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Kind::NotADatabase;
        case SQLITE_CONSTRAINT:
            return Kind::Refused;
        // Any other code, SQLITE_OK or an unknown value included, becomes Failed.
        default:
            return Kind::Failed;
    }
}

StoreError StoreError::fromSqlite(Operation operation, int code, std::string file,
                                  std::string reason) {
    const Kind kind = classify(code);
    // SQLite's own text is kept before reason is rewritten, so sqliteMessage() stays unchanged
    // while reason() gains the plain prefix.
    std::string message = reason;
    switch (kind) {
        case Kind::Busy:
            reason = "the file is locked by another program (" + reason + ")";
            break;
        case Kind::ReadOnly:
            reason = "the file cannot be written (" + reason + ")";
            break;
        case Kind::DiskFull:
            reason = "the disk is full (" + reason + ")";
            break;
        case Kind::IoError:
            reason = "the disk reported an error (" + reason + ")";
            break;
        case Kind::NotADatabase:
            reason = "the file is not an address book or is damaged (" + reason + ")";
            break;
        case Kind::Refused:
            reason = "a rule of the book's table refused the card (" + reason + ")";
            break;
        // Failed and any kind not listed keep SQLite's message alone as the reason.
        default:
            break;
    }
    StoreError error(operation, kind, std::move(file), std::move(reason));
    // These are set after construction because the constructor takes no such parameters; they do
    // not change what().
    error.sqliteCode_ = code;
    error.sqliteMessage_ = std::move(message);
    return error;
}

}  // namespace store
