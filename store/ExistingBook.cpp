/*
 * Opens an existing book for a command and gathers what the command needs to know about it. The
 * constructor checks the file's type, opens it read-write and reads the layout. Depending on Use,
 * it then refuses a book that cannot be written, or adds the missing objects in one transaction.
 * refreshLayout() rereads the layout and the hasIdentity_ and hasSearchIndex_ flags, and drops the
 * cached AddressTable so that cards() builds one for the new layout. The adding methods turn
 * LayoutRefused into a StoreError of kind LayoutTaken.
 */
#include "store/ExistingBook.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>

#include "files/ResolvedPath.h"
#include "store/BookObjects.h"
#include "store/CardIdentity.h"
#include "store/DeletedCards.h"
#include "store/SearchIndex.h"

namespace store {
namespace {

namespace fs = std::filesystem;

// How long the commands wait for another program's lock on the book.
constexpr std::chrono::milliseconds kBusyTimeout{5000};

}  // namespace

ExistingBook::ExistingBook(const fs::path& file, Use use, StoreError::Operation operation,
                           const OwnTable& ownTable)
    : operation_(operation) {
    std::error_code ignored;
    // Resolution errors are ignored here; the status check below reports a file it cannot reach.
    path_ = files::resolvedPath(file, ignored).string();
    const auto status = fs::status(file, ignored);
    // Only not_found counts as missing; any other status that is not a regular file, including one
    // that could not be read, counts as not a file.
    if (status.type() == fs::file_type::not_found) {
        throw StoreError(operation, StoreError::Kind::FileMissing, path_,
                         "the file does not exist");
    }
    if (!fs::is_regular_file(status)) {
        throw StoreError(operation, StoreError::Kind::NotAFile, path_, "this is not a file");
    }
    try {
        // Opened for writing even to read, so that SQLite can roll back what
        // a program that crashed while writing left unfinished.
        connection_ = std::make_unique<sqlite::Connection>(
            path_, sqlite::Connection::Mode::ReadWrite, kBusyTimeout, "");
        transactions_ = std::make_unique<sqlite::Transaction::Statements>(*connection_);
        refreshLayout();
        // writable_ stays false for Use::Read whatever the file allows.
        writable_ = use != Use::Read && !connection_->readOnly();
        // A reason from the layout refuses every use except Read, and it is checked before the
        // file's own writability.
        if (use != Use::Read && !layout_.readOnlyReason.empty()) {
            throw StoreError(operation_, StoreError::Kind::ReadOnly, path_, layout_.readOnlyReason);
        }
        // Use::Own is not refused here; it meets a read-only file only if addOwn() has to write.
        if (use == Use::Write && !writable_) {
            throw StoreError(operation_, StoreError::Kind::ReadOnly, path_,
                             "the file or its folder cannot be written");
        }
        if (use == Use::Own) addOwn(ownTable);
    } catch (const sqlite::Failure& failure) {
        // Every SQLite failure, from opening through addOwn(), leaves with the operation and path
        // attached.
        throw error(failure);
    }
}

void ExistingBook::refreshLayout() {
    auto check = inspectAddressTable(*connection_);
    if (check.problem != TableCheck::Problem::None) {
        throw StoreError(operation_,
                         check.problem == TableCheck::Problem::ColumnsMissing
                             ? StoreError::Kind::ColumnMissing
                             : StoreError::Kind::TableMissing,
                         path_, check.detail);
    }
    layout_ = std::move(check.layout);
    // The cached table holds the old layout, so it is dropped and rebuilt on the next cards()
    // call.
    cards_.reset();
    hasIdentity_ = hasCardIdentity(*connection_, layout_);
    // The search index counts only when the cards have UIDs.
    hasSearchIndex_ = hasIdentity_ && store::hasSearchIndex(*connection_, layout_);
}

AddressTable& ExistingBook::cards() {
    if (!cards_) cards_ = std::make_unique<AddressTable>(*connection_, layout_);
    return *cards_;
}

void ExistingBook::addCardIdentity() {
    // Once the book has UIDs, further calls do nothing.
    if (hasIdentity_) return;
    try {
        store::addCardIdentity(*connection_, layout_);
    } catch (const LayoutRefused& refused) {
        throw StoreError(operation_, StoreError::Kind::LayoutTaken, path_, refused.what());
    }
    // store::addCardIdentity updates layout_, so the table built on the old layout is dropped.
    cards_.reset();
    hasIdentity_ = true;
}

void ExistingBook::bringSearchIndexUpToDate() {
    try {
        // An existing index takes in only the changed cards; a missing one is built whole.
        if (hasSearchIndex_) {
            catchUpSearchIndex(*connection_, layout_);
        } else {
            addSearchIndex(*connection_, layout_);
        }
    } catch (const LayoutRefused& refused) {
        throw StoreError(operation_, StoreError::Kind::LayoutTaken, path_, refused.what());
    }
    hasSearchIndex_ = true;
}

void ExistingBook::keepDeletedCards() { store::keepDeletedCards(*connection_, layout_); }

// What is lacking is measured before any transaction, so a book that already has everything is not
// written at all.
void ExistingBook::addOwn(const OwnTable& ownTable) {
    const bool lacksOwnTable = !ownTable.exists(*connection_);
    const auto keeping = deletedObjects(layout_);
    // A name held by another program does not count as lacking, since keepDeletedCards() would not
    // make the objects anyway.
    const bool lacksKeeping =
        !firstForeign(*connection_, keeping) && !allPresent(*connection_, keeping);
    if (hasIdentity_ && hasSearchIndex_ && !lacksOwnTable && !lacksKeeping) return;
    // The additions share one transaction, in the order their headers require: UIDs before the
    // search index and the kept cards.
    sqlite::Transaction transaction(*transactions_);
    addCardIdentity();
    bringSearchIndexUpToDate();
    keepDeletedCards();
    if (lacksOwnTable) ownTable.create(*connection_);
    transaction.commit();
    // After the commit, the layout and flags are read again from the book as it now is.
    refreshLayout();
}

StoreError ExistingBook::error(const sqlite::Failure& failure) const {
    return StoreError::fromSqlite(operation_, failure.code, path_, failure.message);
}

}  // namespace store
