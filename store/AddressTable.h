#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>

#include "store/AddressRecord.h"
#include "store/Sqlite.h"

namespace store {

// One row as found in the table, with the rowid that identifies it.
struct StoredRow {
    std::int64_t rowid;
    AddressRecord record;
};

using ChangedFields = std::bitset<kFieldCount>;

// The table "Address" of an open connection: checks that it has the eight
// columns and offers each access the record set needs as a statement that is
// prepared once. Every seek goes through the rowid B-tree, so no access
// depends on the number of rows. Throws sqlite::Failure.
class AddressTable {
public:
    enum class Problem { None, Missing, View, ColumnsMissing, NoRowid };
    struct Check {
        Problem problem = Problem::None;
        std::string detail;
    };

    // Reports what keeps the connection's "Address" table from being used.
    static Check check(const sqlite::Connection& connection);

    // Requires check() to have found no problem.
    explicit AddressTable(const sqlite::Connection& connection);

    std::optional<StoredRow> first();
    std::optional<StoredRow> last();
    std::optional<StoredRow> after(std::int64_t rowid);
    std::optional<StoredRow> before(std::int64_t rowid);

    // Each writes in a transaction of its own.
    std::int64_t insert(const AddressRecord& record);
    // Writes the changed columns alone; false when the row no longer exists.
    bool update(std::int64_t rowid, const AddressRecord& record, ChangedFields changed);
    void remove(std::int64_t rowid);

private:
    std::optional<StoredRow> fetch(sqlite::Statement& statement);
    sqlite::Statement& updateStatement(ChangedFields changed);

    const sqlite::Connection& connection_;
    sqlite::Transaction::Statements transaction_;
    sqlite::Statement first_;
    sqlite::Statement last_;
    sqlite::Statement after_;
    sqlite::Statement before_;
    sqlite::Statement insert_;
    sqlite::Statement remove_;
    // One UPDATE per set of changed columns, prepared when first needed.
    std::array<std::unique_ptr<sqlite::Statement>, (1u << kFieldCount)> updates_;
};

}  // namespace store
