#include "store/ExistingBook.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>

#include "store/CardIdentity.h"
#include "store/SearchIndex.h"
#include "store/TableLayout.h"

namespace store {
namespace {

namespace fs = std::filesystem;

// How long the commands wait for another program's lock on the book.
constexpr std::chrono::milliseconds kBusyTimeout{5000};

bool cannotWrite(int code) {
    switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            return true;
        default:
            return false;
    }
}

}  // namespace

ExistingBook::ExistingBook(const fs::path& file, Use use, StoreError::Operation operation,
                           const OwnTable& ownTable)
    : operation_(operation) {
    std::error_code ignored;
    path_ = fs::absolute(file, ignored).lexically_normal().string();
    const auto status = fs::status(file, ignored);
    if (status.type() == fs::file_type::not_found) {
        throw StoreError(operation, StoreError::Kind::FileMissing, path_,
                         "the file does not exist");
    }
    if (!fs::is_regular_file(status)) {
        throw StoreError(operation, StoreError::Kind::NotAFile, path_, "this is not a file");
    }
    try {
        connection_ = std::make_unique<sqlite::Connection>(
            path_, sqlite::Connection::Mode::ReadWrite, kBusyTimeout, "");
        transactions_ = std::make_unique<sqlite::Transaction::Statements>(*connection_);
        const auto check = inspectAddressTable(*connection_);
        if (check.problem != TableCheck::Problem::None) {
            throw StoreError(operation,
                             check.problem == TableCheck::Problem::ColumnsMissing
                                 ? StoreError::Kind::ColumnMissing
                                 : StoreError::Kind::TableMissing,
                             path_, check.detail);
        }
        cannotTakeText_ = check.layout.readOnlyReason;
        writable_ = !connection_->readOnly();
        bringUpToDate(use, ownTable);
    } catch (const sqlite::Failure& failure) {
        throw error(failure);
    }
}

void ExistingBook::bringUpToDate(Use use, const OwnTable& ownTable) {
    const auto& connection = *connection_;
    hasIdentity_ = hasCardIdentity(connection);
    const bool hasIndex = use == Use::Query && hasSearchIndex(connection);
    searchIndexReady_ = hasIndex && searchIndexCurrent(connection);
    const bool lacksOwnTable = use == Use::Own && !ownTable.exists(connection);
    const bool needed = !hasIdentity_ || (use == Use::Query && !searchIndexReady_) || lacksOwnTable;
    // A book that must take the command's own table is tried even when it
    // opened read-only, so that it fails with SQLite's reason.
    if ((writable_ || use == Use::Own) && needed) {
        try {
            sqlite::Transaction transaction(*transactions_);
            if (!hasIdentity_) addCardIdentity(connection);
            if (use == Use::Query && !hasIndex) addSearchIndex(connection);
            if (use == Use::Query && hasIndex) catchUpSearchIndex(connection);
            if (lacksOwnTable) ownTable.create(connection);
            transaction.commit();
            hasIdentity_ = true;
            searchIndexReady_ = use == Use::Query;
        } catch (const sqlite::Failure& failure) {
            // A file that opens for writing in a folder that does not take
            // the journal turns out read-only only now.
            if (use == Use::Own || !cannotWrite(failure.code)) throw;
            writable_ = false;
        }
    }
    if (use == Use::Write && !cannotTakeText_.empty()) {
        throw StoreError(operation_, StoreError::Kind::ReadOnly, path_, cannotTakeText_);
    }
    if (use == Use::Write && !writable_) {
        throw StoreError(operation_, StoreError::Kind::ReadOnly, path_,
                         "the file or its folder cannot be written");
    }
}

StoreError ExistingBook::error(const sqlite::Failure& failure) const {
    return StoreError::fromSqlite(operation_, failure.code, path_, failure.message);
}

}  // namespace store
