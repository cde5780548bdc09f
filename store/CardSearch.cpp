#include "store/CardSearch.h"

#include <sqlite3.h>

#include <string>

#include "store/AddressRecord.h"
#include "store/Schema.h"
#include "store/TableLayout.h"
#include "store/TextFold.h"

namespace store {
namespace {

// The rows of one leg of a search, in the order they are looked at.
std::string selectLeg(const TableLayout& layout, std::string_view where, std::string_view order) {
    return "SELECT " + cardColumns(layout) + ", " + layout.rowid + " FROM " + tableName(layout) +
           " WHERE " + layout.rowid + " " + std::string(where) + " ?1 ORDER BY " + layout.rowid +
           " " + std::string(order);
}

// How many rows pass between two looks at the stop flag.
constexpr unsigned kStopCheckRows = 256;

}  // namespace

CardSearch::CardSearch(const std::string& file, const std::string& vfs,
                       std::chrono::milliseconds busyTimeout)
    : connection_(file, sqlite::Connection::Mode::ReadOnly, busyTimeout, vfs) {
    // Reading the file through a memory map spares copying every page of a
    // search through the whole book.
    sqlite::Statement(connection_, "PRAGMA mmap_size = 1073741824").execute();
}

void CardSearch::arm() { stopped_ = false; }

void CardSearch::stop() {
    stopped_ = true;
    sqlite3_interrupt(connection_.handle());
}

CardSearch::Result CardSearch::find(std::string_view text, std::int64_t from, Direction direction) {
    if (stopped_) return {Result::Outcome::Stopped, 0};
    const std::string needle = fold(text);
    const bool forward = direction == Direction::Forward;
    // A stop interrupts whatever SQLite is doing for the search, preparing
    // its statements included.
    try {
        // The table as it is now, as the window's cursor reads it.
        const auto check = inspectAddressTable(connection_);
        if (check.problem != TableCheck::Problem::None)
            throw sqlite::Failure{SQLITE_ERROR, check.detail};
        const auto& layout = check.layout;
        // First the cards beyond `from`, then from the other end up to `from` itself.
        sqlite::Statement beyond(connection_,
                                 selectLeg(layout, forward ? ">" : "<", forward ? "ASC" : "DESC"));
        sqlite::Statement wrapped(
            connection_, selectLeg(layout, forward ? "<=" : ">=", forward ? "ASC" : "DESC"));
        Result result;
        for (auto* leg : {&beyond, &wrapped}) {
            leg->bind(1, from);
            if (scan(*leg, needle, result)) break;
        }
        return result;
    } catch (const sqlite::Failure& failure) {
        if ((failure.code & 0xff) != SQLITE_INTERRUPT || !stopped_) throw;
        return {Result::Outcome::Stopped, 0};
    }
}

// Reads the leg's rows until one holds the needle; true when the search is over.
bool CardSearch::scan(sqlite::Statement& statement, std::string_view needle, Result& result) {
    unsigned untilCheck = kStopCheckRows;
    for (;;) {
        if (--untilCheck == 0) {
            untilCheck = kStopCheckRows;
            if (stopped_) {
                statement.reset();
                result = {Result::Outcome::Stopped, 0};
                return true;
            }
        }
        if (!statement.step()) break;
        for (int column = 0; column < static_cast<int>(kFieldCount); ++column) {
            if (containsFolded(statement.view(column), needle, buffer_)) {
                result = {Result::Outcome::Found, statement.integer(kFieldCount)};
                statement.reset();
                return true;
            }
        }
    }
    statement.reset();
    if (stopped_) {
        result = {Result::Outcome::Stopped, 0};
        return true;
    }
    return false;
}

}  // namespace store
