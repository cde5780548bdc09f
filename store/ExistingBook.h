#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "store/Sqlite.h"
#include "store/StoreError.h"

namespace store {

// An existing address book opened by the commands that export, import, query
// and sync cards: the file checked, a connection of its own, the table
// "Address" checked. Opening it also brings the book up to date, in one
// transaction, when it can be written: it adds the cards' UIDs (see
// store/CardIdentity.h) if the book has none yet and, as the use asks, the
// search index (see store/SearchIndex.h) or the indexing of cards changed
// since the last search, or a table of the command's own. A book that cannot
// be written is only read, unless the use needs writing.
class ExistingBook {
public:
    enum class Use {
        Read,   // export: UIDs added if the book can take them
        Query,  // query: UIDs and the search index added if the book can take them
        Write,  // import: the book must be writable
        Own,    // sync: UIDs and the command's own table added; a book that cannot take them fails
    };

    // A table a command keeps in the book beside the cards (Use::Own).
    struct OwnTable {
        std::function<bool(const sqlite::Connection&)> exists;
        std::function<void(const sqlite::Connection&)> create;
    };

    // Throws StoreError naming `file`, with `operation` as the action; one
    // that comes from SQLite keeps its result code.
    ExistingBook(const std::filesystem::path& file, Use use, StoreError::Operation operation,
                 const OwnTable& ownTable = {});

    const sqlite::Connection& connection() const { return *connection_; }
    sqlite::Transaction::Statements& transactions() { return *transactions_; }
    // The book's absolute path.
    const std::string& path() const { return path_; }
    bool writable() const { return writable_; }
    // True when every card has a UID of its own in the book.
    bool hasIdentity() const { return hasIdentity_; }
    // True when the search index can answer (present and current).
    bool searchIndexReady() const { return searchIndexReady_; }

    // An SQLite failure while using the book, as a message for the user.
    StoreError error(const sqlite::Failure& failure) const;

private:
    void bringUpToDate(Use use, const OwnTable& ownTable);

    std::string path_;
    StoreError::Operation operation_;
    std::unique_ptr<sqlite::Connection> connection_;
    std::unique_ptr<sqlite::Transaction::Statements> transactions_;
    // Why the table would not keep text as written (a column's declared
    // type); empty when it would.
    std::string cannotTakeText_;
    bool writable_ = false;
    bool hasIdentity_ = false;
    bool searchIndexReady_ = false;
};

}  // namespace store
