// The preupdate hook, which sees rows that a REPLACE conflict clause
// removes, is declared only when asked for.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "store/AddressTable.h"

#include <sqlite3.h>
#include <strings.h>

#include <cstdio>
#include <random>
#include <string>

#include "store/Schema.h"

namespace store {

// Records which rows the table lost during one write, as the preupdate hook installed in the
// constructor reports them; run() arms it just before a statement and disarms it after.
struct AddressTable::Watch {
    std::string table;
    bool armed = false;
    // Rowids of rows removed, or moved to another rowid, while armed.
    std::vector<std::int64_t> removed;

    void arm() {
        removed.clear();
        armed = true;
    }
    // True when a row other than `own` went.
    bool removedOtherThan(std::int64_t own) const {
        for (const auto rowid : removed) {
            if (rowid != own) return true;
        }
        return false;
    }
    bool removedRow(std::int64_t rowid) const {
        for (const auto removedRowid : removed) {
            if (removedRowid == rowid) return true;
        }
        return false;
    }
};

namespace {

std::string parameter(std::size_t number) { return "?" + std::to_string(number); }

// Column values are bound as ?1 to ?8 in column order; the UID or the
// row's rowid after them, as ?9.
constexpr std::size_t kAfterValues = kFieldCount + 1;

// Called by SQLite before each change on this connection. Only changes to the watched table in the
// main database, made while armed, are kept. A delete, including one done by a REPLACE conflict
// clause, and an update that gives a row a new rowid both count as the old rowid going.
void watchRows(void* context, sqlite3*, int operation, const char* database, const char* table,
               sqlite3_int64 oldRowid, sqlite3_int64 newRowid) {
    auto& watch = *static_cast<AddressTable::Watch*>(context);
    if (!watch.armed || std::string_view(database) != "main" ||
        strcasecmp(table, watch.table.c_str()) != 0) {
        return;
    }
    if (operation == SQLITE_DELETE || (operation == SQLITE_UPDATE && oldRowid != newRowid)) {
        watch.removed.push_back(oldRowid);
    }
}

// When the table has no UID column, or it is unfit, the select reads NULL there, so the card
// fields stay at columns 2 to 9.
std::string uidOrNull(const TableLayout& layout) {
    return layout.uidColumn.empty() || !layout.uidUnfit.empty() ? "NULL" : quoted(layout.uidColumn);
}

// With an order, only the nearest row in that direction is taken: "ASC" after WHERE rowid > ?1
// gives the next card. The withUid_ and scan statements put their own ORDER BY in `where` and pass
// no order.
std::string selectRows(const TableLayout& layout, std::string_view where, std::string_view order) {
    std::string sql = "SELECT " + layout.rowid + ", " + uidOrNull(layout) + ", " +
                      cardColumns(layout) + " FROM " + tableName(layout) + std::string(where);
    if (!order.empty()) sql += " ORDER BY " + layout.rowid + " " + std::string(order) + " LIMIT 1";
    return sql;
}

std::string insertRow(const TableLayout& layout, bool withUid) {
    std::string sql = "INSERT INTO " + tableName(layout) + " (" + cardColumns(layout);
    if (withUid) sql += ", " + quoted(layout.uidColumn);
    sql += ") VALUES (";
    for (std::size_t i = 1; i <= kFieldCount + (withUid ? 1 : 0); ++i) {
        sql += (i > 1 ? ", " : "") + parameter(i);
    }
    return sql + ")";
}

// Sets only the changed columns, each under its own field's number, so the numbers have gaps:
// changing Name and Email gives Name = ?1, Email = ?6, with the rowid always ?9.
std::string updateRow(const TableLayout& layout, ChangedFields changed) {
    std::string sql = "UPDATE " + tableName(layout) + " SET ";
    const char* separator = "";
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (!changed[i]) continue;
        sql += separator + columnName(layout, i) + " = " + parameter(i + 1);
        separator = ", ";
    }
    return sql + " WHERE " + layout.rowid + " = " + parameter(kAfterValues);
}

// In a table whose rowids do not last, the row under a card's rowid is
// still that card when at least half of the fields it showed filled hold
// what they showed: another program's edit changes a field or two, while a
// card that took over a reused or renumbered rowid is another card.
bool sameCard(const AddressRecord& shown, const AddressRecord& now) {
    std::size_t filled = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (shown.values[i].empty()) continue;
        ++filled;
        if (now.values[i] == shown.values[i]) ++kept;
    }
    // A card with no text at all matches only a row that is wholly the same.
    if (filled == 0) return now == shown;
    // Three filled fields need two unchanged (4 >= 3); four need two (4 >= 4); one kept of three
    // fails (2 < 3).
    return 2 * kept >= filled;
}

template <typename Body>
auto running(sqlite::Statement& statement, Body body) {
    // The statement is reset whether the body returns or throws, so each prepared statement is
    // ready for its next binds and run.
    try {
        auto result = body();
        statement.reset();
        return result;
    } catch (...) {
        statement.reset();
        throw;
    }
}

}  // namespace

// Where one write runs: in a transaction of its own when the caller has
// none; inside the caller's under a savepoint when the write is watched, so
// that a write that went wrong can be undone alone; else as it is (a
// statement that fails undoes itself, and a dropped one wrote nothing).
class WriteScope {
public:
    WriteScope(const sqlite::Connection& connection, sqlite::Transaction::Statements& transaction,
               sqlite::Statement& savepoint, sqlite::Statement& release,
               sqlite::Statement& rollbackTo, bool watched)
        : release_(release), rollbackTo_(rollbackTo) {
        if (!connection.inTransaction()) {
            own_.emplace(transaction);
        } else if (watched) {
            savepoint.execute();
            savepoint_ = true;
        }
    }
    // A savepoint still open means the write went wrong or threw: it is rolled back, then
    // released, because ROLLBACK TO leaves the savepoint on the stack. Failures are swallowed so
    // that the destructor never throws.
    ~WriteScope() {
        if (!savepoint_) return;
        try {
            rollbackTo_.execute();
            release_.execute();
        } catch (const sqlite::Failure&) {
        }
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    // Commits the scope's own transaction or releases the savepoint into the caller's; clearing
    // savepoint_ keeps the destructor from undoing the write.
    void commit() {
        if (own_) own_->commit();
        if (savepoint_) {
            release_.execute();
            savepoint_ = false;
        }
    }

private:
    sqlite::Statement& release_;
    sqlite::Statement& rollbackTo_;
    std::optional<sqlite::Transaction> own_;
    bool savepoint_ = false;
};

// Prepares the fixed statements once for the table's layout; update statements are prepared later,
// one per set of changed fields.
AddressTable::AddressTable(const sqlite::Connection& connection, TableLayout layout)
    : connection_(connection),
      layout_(std::move(layout)),
      transaction_(connection),
      savepoint_(connection, "SAVEPOINT card_write"),
      release_(connection, "RELEASE card_write"),
      rollbackTo_(connection, "ROLLBACK TO card_write"),
      first_(connection, selectRows(layout_, "", "ASC")),
      last_(connection, selectRows(layout_, "", "DESC")),
      after_(connection, selectRows(layout_, " WHERE " + layout_.rowid + " > ?1", "ASC")),
      before_(connection, selectRows(layout_, " WHERE " + layout_.rowid + " < ?1", "DESC")),
      at_(connection, selectRows(layout_, " WHERE " + layout_.rowid + " = ?1", "")),
      insert_(connection, insertRow(layout_, false)),
      remove_(connection,
              "DELETE FROM " + tableName(layout_) + " WHERE " + layout_.rowid + " = ?1") {
    // Without a usable UID column, withUid_ and insertWithUid_ stay empty, so withUid() finds
    // nothing and insert() writes no UID. The lookup takes the lowest rowid when rows share a UID.
    if (uidOrNull(layout_) != "NULL") {
        withUid_.emplace(connection, selectRows(layout_,
                                                " WHERE " + quoted(layout_.uidColumn) +
                                                    " = ?1 "
                                                    "ORDER BY " +
                                                    layout_.rowid + " LIMIT 1",
                                                ""));
        insertWithUid_.emplace(connection, insertRow(layout_, true));
    }
    // The hook is installed only when the layout's rules may remove other cards; without it,
    // writes take no savepoint and skip the after-write checks. SQLite keeps one such hook per
    // connection, so the destructor clears it.
    if (layout_.mayRemoveOtherCards) {
        watch_ = std::make_unique<Watch>();
        watch_->table = layout_.table;
        sqlite3_preupdate_hook(connection_.handle(), watchRows, watch_.get());
    }
}

AddressTable::~AddressTable() {
    if (watch_) sqlite3_preupdate_hook(connection_.handle(), nullptr, nullptr);
}

// Steps once: column 0 is the rowid, 1 the UID, 2 to 9 the fields in card order, as selectRows()
// builds them. No row gives nullopt.
std::optional<StoredRow> AddressTable::fetch(sqlite::Statement& statement) {
    return running(statement, [&] {
        std::optional<StoredRow> row;
        if (statement.step()) {
            row.emplace();
            row->rowid = statement.integer(0);
            row->uid = statement.text(1);
            for (std::size_t i = 0; i < kFieldCount; ++i) {
                row->record.values[i] = statement.text(static_cast<int>(i) + 2);
            }
        }
        return row;
    });
}

std::optional<StoredRow> AddressTable::first() { return fetch(first_); }

std::optional<StoredRow> AddressTable::last() { return fetch(last_); }

std::optional<StoredRow> AddressTable::after(std::int64_t rowid) {
    after_.bind(1, rowid);
    return fetch(after_);
}

std::optional<StoredRow> AddressTable::before(std::int64_t rowid) {
    before_.bind(1, rowid);
    return fetch(before_);
}

std::optional<StoredRow> AddressTable::at(std::int64_t rowid) {
    at_.bind(1, rowid);
    return fetch(at_);
}

std::optional<StoredRow> AddressTable::withUid(std::string_view uid) {
    // An empty UID never matches, so rows without one are not found by it.
    if (!withUid_ || uid.empty()) return std::nullopt;
    withUid_->bind(1, uid);
    return fetch(*withUid_);
}

// Prepares a fresh statement on each call and visits every row in rowid order. The views are taken
// from the current row, which the next step replaces, so the callback must copy what it keeps.
void AddressTable::scan(const std::function<void(const CardView&)>& card) {
    sqlite::Statement all(connection_, selectRows(layout_, " ORDER BY " + layout_.rowid, ""));
    running(all, [&] {
        CardView view{};
        while (all.step()) {
            view.rowid = all.integer(0);
            view.uid = all.view(1);
            for (std::size_t i = 0; i < kFieldCount; ++i) {
                view.values[i] = all.view(static_cast<int>(i) + 2);
            }
            card(view);
        }
        return true;
    });
}

namespace {

// A failed write: a rule of the table refused it, or it is no answer of
// ours to give.
Written refusal(const sqlite::Connection& connection, const sqlite::Failure& failure,
                bool wasInTransaction, bool uidTaken) {
    // An ON CONFLICT ROLLBACK rule ended the caller's transaction: nothing
    // of the caller's work is left to go on with.
    if ((failure.code & 0xff) != SQLITE_CONSTRAINT ||
        (wasInTransaction && !connection.inTransaction())) {
        // Anything other than a constraint failure, such as a busy or I/O error, reaches the
        // caller as thrown.
        throw failure;
    }
    Written written;
    // UidTaken only when run() found a row already holding the UID being written.
    written.outcome = uidTaken ? Written::Outcome::UidTaken : Written::Outcome::Refused;
    written.reason = failure.message;
    return written;
}

Written outcome(Written::Outcome outcome, std::string reason = {}) {
    Written written;
    written.outcome = outcome;
    written.reason = std::move(reason);
    return written;
}

}  // namespace

std::string AddressTable::newUid() {
    // One generator per thread, seeded once. The version nibble is forced to 4 and the variant
    // bits to binary 10, a random UUID of 36 characters after the 9 of "urn:uuid:".
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::uint64_t high = (random() & ~0xf000ull) | 0x4000ull;
    const std::uint64_t low = (random() & ~(0xc000ull << 48)) | (0x8000ull << 48);
    char text[48];
    std::snprintf(text, sizeof text, "urn:uuid:%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xffff),
                  static_cast<unsigned long long>(high & 0xffff),
                  static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xffffffffffffull));
    return text;
}

Written AddressTable::insert(const AddressRecord& record, std::string_view uid) {
    Values values;
    for (std::size_t i = 0; i < kFieldCount; ++i) values[i] = record.values[i];
    return insert(values, uid);
}

Written AddressTable::insert(const Values& values, std::string_view uid) {
    // Read before the scope, which may begin a transaction of its own and so change what
    // inTransaction() reports.
    const bool wasInTransaction = connection_.inTransaction();
    WriteScope scope(connection_, transaction_, savepoint_, release_, rollbackTo_,
                     watch_ != nullptr);
    Written written;
    // When findsCardsByUid() holds and the caller gave no UID, a fresh one is made; `uid` then
    // views written.card.uid, which lives until the statement has run.
    if (insertWithUid_ && uid.empty() && findsCardsByUid()) {
        // Given here rather than by the book's trigger: one write, not two.
        written.card.uid = newUid();
        uid = written.card.uid;
    }
    const bool withUid = !uid.empty() && insertWithUid_;
    auto& statement = withUid ? *insertWithUid_ : insert_;
    // The texts outlive the statement's run.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (values[i]) {
            statement.bindUncopied(static_cast<int>(i) + 1, *values[i]);
        } else {
            statement.bindNull(static_cast<int>(i) + 1);
        }
    }
    if (withUid) statement.bindUncopied(static_cast<int>(kAfterValues), uid);
    // The UID is passed on only when it is written, so that only then can a refusal be told apart
    // as UidTaken.
    if (auto refused = run(statement, wasInTransaction, withUid ? uid : std::string_view())) {
        return *refused;
    }
    // No row inserted and no error: a rule of the table dropped it.
    if (connection_.changes() != 1) return outcome(Written::Outcome::Dropped);
    written.card.rowid = connection_.lastInsertRowid();
    // A write that removed some other row, as a REPLACE conflict does, returns before
    // scope.commit(); so does one whose stored fields differ from what was bound.
    if (watch_) {
        if (watch_->removedOtherThan(written.card.rowid)) {
            return outcome(Written::Outcome::RemovedAnother);
        }
        auto checked = verify(written.card.rowid, values, ChangedFields().set());
        if (checked.outcome != Written::Outcome::Done) return checked;
    }
    if (withUid && written.card.uid.empty()) {
        written.card.uid = uid;
    } else if (!withUid && withUid_) {
        // The UID the book gave the card, if any.
        if (auto stored = at(written.card.rowid)) written.card.uid = std::move(stored->uid);
    }
    scope.commit();
    return written;
}

std::optional<Written> AddressTable::run(sqlite::Statement& statement, bool wasInTransaction,
                                         std::string_view uid) {
    // Armed only for this statement, so `removed` holds just the rows its own run took away.
    if (watch_) watch_->arm();
    try {
        statement.execute();
    } catch (const sqlite::Failure& failure) {
        if (watch_) watch_->armed = false;
        // A constraint failure counts as UidTaken when a row with that UID exists now, looked up
        // after the failed write.
        const bool uidTaken = !uid.empty() && findsCardsByUid() &&
                              (failure.code & 0xff) == SQLITE_CONSTRAINT &&
                              withUid(uid).has_value();
        return refusal(connection_, failure, wasInTransaction, uidTaken);
    }
    if (watch_) watch_->armed = false;
    return std::nullopt;
}

Written AddressTable::notWritten(std::int64_t rowid) {
    // A row still there means a rule skipped the write (Dropped); none means the card is gone.
    return outcome(at(rowid) ? Written::Outcome::Dropped : Written::Outcome::Gone);
}

sqlite::Statement& AddressTable::updateStatement(ChangedFields changed) {
    // One cached statement per set of changed fields, keyed by its bits: Name and Email, bits 0
    // and 5, use slot 33. At most 256 are prepared, each on first use.
    auto& statement = updates_[changed.to_ulong()];
    if (!statement) {
        statement = std::make_unique<sqlite::Statement>(connection_, updateRow(layout_, changed));
    }
    return *statement;
}

Written AddressTable::update(std::int64_t rowid, const AddressRecord& record,
                             ChangedFields changed) {
    Written written;
    written.card.rowid = rowid;
    if (changed.none()) return written;
    const bool wasInTransaction = connection_.inTransaction();
    WriteScope scope(connection_, transaction_, savepoint_, release_, rollbackTo_,
                     watch_ != nullptr);
    auto& statement = updateStatement(changed);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (changed[i]) statement.bindUncopied(static_cast<int>(i) + 1, record.values[i]);
    }
    statement.bind(static_cast<int>(kAfterValues), rowid);
    if (auto refused = run(statement, wasInTransaction)) return *refused;
    if (connection_.changes() != 1) return notWritten(rowid);
    if (watch_) {
        if (watch_->removedOtherThan(rowid)) return outcome(Written::Outcome::RemovedAnother);
        // The card's own row was deleted or moved to another rowid during the write, so the card
        // no longer is where it was written.
        if (watch_->removedRow(rowid)) return outcome(Written::Outcome::Dropped);
        Values values;
        for (std::size_t i = 0; i < kFieldCount; ++i) values[i] = record.values[i];
        auto checked = verify(rowid, values, changed);
        if (checked.outcome != Written::Outcome::Done) return checked;
    }
    scope.commit();
    return written;
}

Written AddressTable::remove(std::int64_t rowid) {
    const bool wasInTransaction = connection_.inTransaction();
    WriteScope scope(connection_, transaction_, savepoint_, release_, rollbackTo_,
                     watch_ != nullptr);
    remove_.bind(1, rowid);
    if (auto refused = run(remove_, wasInTransaction)) return *refused;
    if (connection_.changes() != 1) return notWritten(rowid);
    // The removed row itself is in the list, so only another rowid counts.
    if (watch_ && watch_->removedOtherThan(rowid)) {
        return outcome(Written::Outcome::RemovedAnother);
    }
    scope.commit();
    Written written;
    written.card.rowid = rowid;
    return written;
}

// Re-reads the row: a missing one gives Dropped, and a written field holding other than what was
// bound gives Refused. A field bound as NULL is expected to read back as empty text. A default
// Written is the Done that callers test for.
Written AddressTable::verify(std::int64_t rowid, const Values& values, ChangedFields changed) {
    const auto stored = at(rowid);
    if (!stored) return outcome(Written::Outcome::Dropped);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (changed[i] && stored->record.values[i] != values[i].value_or(std::string_view())) {
            return outcome(Written::Outcome::Refused, "a rule of the table changed the card's " +
                                                          quoted(kColumnNames[i]) +
                                                          " as it was written");
        }
    }
    return {};
}

// By UID when findsCardsByUid() holds and the card has one; else by rowid, taking the row as it is
// when rowids last and otherwise only when sameCard() agrees.
std::optional<StoredRow> AddressTable::find(const StoredRow& shown) {
    if (findsCardsByUid() && !shown.uid.empty()) return withUid(shown.uid);
    auto row = at(shown.rowid);
    if (!row || layout_.lastingRowids) return row;
    if (!sameCard(shown.record, row->record)) return std::nullopt;
    return row;
}

Written AddressTable::save(const StoredRow& shown, const AddressRecord& edited,
                           ChangedFields changed) {
    // One transaction covers the read and the write, so the comparison holds for the row that is
    // written; update() then runs inside it, under a savepoint when watched.
    sqlite::Transaction transaction(transaction_);
    auto row = find(shown);
    if (!row) return outcome(Written::Outcome::Gone);
    ChangedFields write;
    ChangedFields conflicts;
    // Each field is judged by three texts: for Name shown "Ann" and edited "Anne", a stored "Ann"
    // is written, a stored "Anne" needs nothing, and a stored "Anna" is a conflict.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (!changed[i]) continue;
        const auto& theirs = row->record.values[i];
        if (theirs == edited.values[i]) continue;
        (theirs == shown.record.values[i] ? write : conflicts).set(i);
    }
    // Any conflict writes nothing and returns the stored row with the conflicting fields, for the
    // caller to resolve.
    if (conflicts.any()) {
        Written written = outcome(Written::Outcome::Conflict);
        written.card = std::move(*row);
        written.conflicts = conflicts;
        return written;
    }
    Written written = update(row->rowid, edited, write);
    if (written.outcome != Written::Outcome::Done) return written;
    transaction.commit();
    // The returned card is the stored row with the written fields applied, so it keeps other
    // programs' edits to fields this card did not change.
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (write[i]) row->record.values[i] = edited.values[i];
    }
    written.card = std::move(*row);
    return written;
}

Written AddressTable::erase(const StoredRow& shown) {
    // Finding and deleting share one transaction, committed only when the row went as asked.
    sqlite::Transaction transaction(transaction_);
    const auto row = find(shown);
    if (!row) return outcome(Written::Outcome::Gone);
    Written written = remove(row->rowid);
    if (written.outcome == Written::Outcome::Done) transaction.commit();
    return written;
}

}  // namespace store
