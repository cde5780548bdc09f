#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "store/AddressTable.h"
#include "store/Sqlite.h"
#include "store/StoreError.h"
#include "store/TableLayout.h"

namespace store {

// An existing address book opened by the commands that export, import, query
// and sync cards: the file checked, a connection of its own, the table
// "Address" checked and its layout read. Opening never changes the book: the
// commands that only read (export, query) never write it, and those that
// write add what they need (the cards' UIDs, the search index, a table of
// their own) inside their own transaction, once their input is read whole.
class ExistingBook {
public:
    enum class Use {
        Read,   // export, query: only read, whatever the book lacks
        Write,  // import: the book must be writable and keep text as written
        Own,    // sync: as Write, and the cards' UIDs and the command's own table
                // added at once, in one transaction, when the book lacks them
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
    const TableLayout& layout() const { return layout_; }
    // The one path to the book's cards.
    AddressTable& cards();
    bool writable() const { return writable_; }
    // True when every card has a UID of its own in the book.
    bool hasIdentity() const { return hasIdentity_; }
    // True when the book has the search index.
    bool hasSearchIndex() const { return hasSearchIndex_; }

    // Inside the caller's write transaction: gives the book the cards' UIDs
    // when it lacks them. Throws StoreError when the layout cannot take them.
    void addCardIdentity();
    // Inside the caller's write transaction, after its cards are written:
    // makes the search index when the book lacks it, or indexes the cards
    // changed since it was last brought up to date. Throws StoreError when
    // the layout cannot take it.
    void bringSearchIndexUpToDate();
    // Inside the caller's write transaction, after addCardIdentity(): makes
    // the table that keeps deleted cards, and its trigger, when the book
    // lacks them (see store/DeletedCards.h).
    void keepDeletedCards();

    // An SQLite failure while using the book, as a message for the user.
    StoreError error(const sqlite::Failure& failure) const;

private:
    void addOwn(const OwnTable& ownTable);
    void refreshLayout();

    std::string path_;
    StoreError::Operation operation_;
    std::unique_ptr<sqlite::Connection> connection_;
    std::unique_ptr<sqlite::Transaction::Statements> transactions_;
    TableLayout layout_;
    std::unique_ptr<AddressTable> cards_;
    bool writable_ = false;
    bool hasIdentity_ = false;
    bool hasSearchIndex_ = false;
};

}  // namespace store
