#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>

#include "store/AddressRecord.h"
#include "store/Sqlite.h"
#include "store/TableLayout.h"

namespace store {

// One row as found in the table, with the rowid that identifies it.
struct StoredRow {
    std::int64_t rowid;
    AddressRecord record;
};

using ChangedFields = std::bitset<kFieldCount>;

// The table "Address" of an open connection, laid out as inspectAddressTable
// found it: each access the record set needs, as a statement prepared once.
// Every seek goes through the rowid B-tree, so no access depends on the
// number of rows. Throws sqlite::Failure.
class AddressTable {
public:
    AddressTable(const sqlite::Connection& connection, TableLayout layout);

    // A write must be told the card as it was read (see TableLayout).
    bool writesCheckTheShownCard() const { return !layout_.lastingRowids; }

    std::optional<StoredRow> first();
    std::optional<StoredRow> last();
    std::optional<StoredRow> after(std::int64_t rowid);
    std::optional<StoredRow> before(std::int64_t rowid);

    // Each writes in a transaction of its own, which it commits only when
    // exactly one row was written.
    enum class Write { Done, RowGone, Dropped };
    // The new row's rowid; std::nullopt when the table's own rules dropped
    // the row without an error (an ON CONFLICT IGNORE column, a trigger).
    std::optional<std::int64_t> insert(const AddressRecord& record);
    // Writes the changed columns alone into the row that holds `shown`.
    // RowGone: no such row any more; Dropped: the table's rules dropped the
    // change.
    Write update(std::int64_t rowid, const AddressRecord& shown, const AddressRecord& record,
                 ChangedFields changed);
    // Deletes the row if it still holds `shown`.
    void remove(std::int64_t rowid, const AddressRecord& shown);

private:
    std::optional<StoredRow> fetch(sqlite::Statement& statement);
    sqlite::Statement& updateStatement(ChangedFields changed);
    void bindRow(sqlite::Statement& statement, int parameter, std::int64_t rowid,
                 const AddressRecord& shown);

    const sqlite::Connection& connection_;
    TableLayout layout_;
    sqlite::Transaction::Statements transaction_;
    sqlite::Statement first_;
    sqlite::Statement last_;
    sqlite::Statement after_;
    sqlite::Statement before_;
    sqlite::Statement insert_;
    sqlite::Statement remove_;
    sqlite::Statement exists_;
    // One UPDATE per set of changed columns, prepared when first needed.
    std::array<std::unique_ptr<sqlite::Statement>, (1u << kFieldCount)> updates_;
};

}  // namespace store
