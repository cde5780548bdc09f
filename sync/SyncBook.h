#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "store/Sqlite.h"

namespace cardsync {

// The address book a sync works on: opened for writing (never made), its
// table "Address" checked, and given what a sync needs, the cards' UIDs and
// the table "SyncState", when it lacks them. Throws SyncError.
class SyncBook {
public:
    explicit SyncBook(const std::filesystem::path& book);

    const sqlite::Connection& connection() const { return *connection_; }
    sqlite::Transaction::Statements& transactions() { return *transactions_; }
    const std::string& path() const { return path_; }

    // The message for a failed SQLite call while `doing` something with the
    // book, with advice that fits the result code.
    std::string failure(const std::string& doing, const sqlite::Failure& failure) const;

private:
    std::string path_;
    std::unique_ptr<sqlite::Connection> connection_;
    std::unique_ptr<sqlite::Transaction::Statements> transactions_;
};

}  // namespace cardsync
