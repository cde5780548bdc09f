#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "store/Sqlite.h"
#include "store/StoreError.h"

namespace tools {

// An existing address book opened by the commands that export, import and
// query cards. Opening it also brings the book up to date, in one
// transaction, when it can be written: it adds the cards' UIDs (see
// store/CardIdentity.h) if the book has none yet and, when asked, the search
// index (see store/SearchIndex.h) or the indexing of cards changed since the
// last search. A book that cannot be written is only read.
class ExistingBook {
public:
    enum class Use {
        Read,   // export: UIDs added if the book can take them
        Query,  // query: UIDs and the search index added if the book can take them
        Write,  // import: the book must be writable
    };

    // Throws store::StoreError naming `file`, with `operation` as the action.
    ExistingBook(const std::filesystem::path& file, Use use,
                 store::StoreError::Operation operation);

    const sqlite::Connection& connection() const { return *connection_; }
    // The book's absolute path.
    const std::string& path() const { return path_; }
    bool writable() const { return writable_; }
    // True when every card has a UID of its own in the book.
    bool hasIdentity() const { return hasIdentity_; }
    // True when the search index can answer (present and current).
    bool searchIndexReady() const { return searchIndexReady_; }

    // An SQLite failure while using the book, as a message for the user.
    store::StoreError error(const sqlite::Failure& failure) const;

private:
    void bringUpToDate(Use use);

    std::string path_;
    store::StoreError::Operation operation_;
    std::unique_ptr<sqlite::Connection> connection_;
    // Why the table would not keep text as written (a column's declared
    // type); empty when it would.
    std::string cannotTakeText_;
    bool writable_ = false;
    bool hasIdentity_ = false;
    bool searchIndexReady_ = false;
};

}  // namespace tools
