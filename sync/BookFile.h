#pragma once

#include <filesystem>
#include <string>

#include "store/ExistingBook.h"
#include "store/Sqlite.h"

namespace cardsync {

// The address book a sync works on: opened for writing (never made), its
// table "Address" checked, and given what a sync needs, the cards' UIDs and
// the table "SyncState", when it lacks them (see store::ExistingBook). Throws
// SyncError.
class BookFile {
public:
    explicit BookFile(const std::filesystem::path& book);

    const sqlite::Connection& connection() const { return book_.connection(); }
    sqlite::Transaction::Statements& transactions() { return book_.transactions(); }
    const std::string& path() const { return book_.path(); }

    // The message for a failed SQLite call while `doing` something with the
    // book, with advice that fits the result code.
    std::string failure(const std::string& doing, const sqlite::Failure& failure) const;

private:
    store::ExistingBook book_;
};

}  // namespace cardsync
