#pragma once

#include <stdexcept>
#include <string>

namespace store {

// What the store failed to do, why, and on which file. what() is a complete
// message for the user: the action, the file, the reason and what to do.
class StoreError : public std::runtime_error {
public:
    enum class Operation { Open, Read, Save, Add, Delete, Restore, Merge };
    enum class Kind {
        FileMissing,
        FolderMissing,
        NotAFile,
        NotADatabase,
        TableMissing,
        ColumnMissing,
        TableUnusable,
        ReadOnly,
        NoAccess,
        Busy,
        DiskFull,
        IoError,
        CardDeleted,
        // Another program saved other text in a field the user changed.
        Conflict,
        Refused,
        // The book's layout cannot take what a command needs to add to it.
        LayoutTaken,
        // No deleted card can be brought back: the book keeps none, or
        // keeps no more.
        NothingKept,
        // No card of the book has the UID given.
        NoSuchCard,
        NotOpen,
        Failed,
    };

    StoreError(Operation operation, Kind kind, std::string file, std::string reason);

    // What an SQLite result code means to the user. The one place that
    // sorts SQLite's failures; corvello-db's messages use it too.
    static Kind classify(int sqliteCode);

    // A failure of SQLite, classified, with SQLite's own message in the reason.
    // The error keeps SQLite's result code and message for callers with
    // messages of their own.
    static StoreError fromSqlite(Operation operation, int code, std::string file,
                                 std::string reason);

    Operation operation() const { return operation_; }
    Kind kind() const { return kind_; }
    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }
    // SQLite's result code and message; 0 and empty unless from fromSqlite().
    int sqliteCode() const { return sqliteCode_; }
    const std::string& sqliteMessage() const { return sqliteMessage_; }

private:
    Operation operation_;
    Kind kind_;
    std::string file_;
    std::string reason_;
    int sqliteCode_ = 0;
    std::string sqliteMessage_;
};

}  // namespace store
