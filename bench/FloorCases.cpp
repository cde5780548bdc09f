/*
 * Measures the bare-SQLite floor of each store operation: every case opens the book with a
 * BareDatabase, prepares its statements once, and repeats only the SQLite work the store would do.
 * showRow is the shared read: it steps a statement, touches every field column of the row, and
 * resets the statement so it can run again. Transaction wraps each write in BEGIN IMMEDIATE and
 * COMMIT. Insert and delete cases pair each timed write with an untimed opposite, and updateRow
 * restores the name it changed, so the book ends each case as it began.
 */
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "bench/BareSqlite.h"
#include "bench/Cases.h"
#include "bench/Memory.h"
#include "store/AddressRecord.h"

namespace bench::floor_cases {
namespace {

// Reads the statement's row, every column as the store shows a card; returns
// its rowid, or 0 when there is no row.
std::int64_t showRow(BareStatement& select) {
    std::int64_t rowid = 0;
    // Column 0 is the rowid and columns 1 to kFieldCount are the fields. DoNotOptimize keeps each
    // read from being dropped by the compiler.
    if (select.step()) {
        rowid = sqlite3_column_int64(select.handle(), 0);
        for (int column = 1; column <= static_cast<int>(store::kFieldCount); ++column) {
            benchmark::DoNotOptimize(sqlite3_column_text(select.handle(), column));
            benchmark::DoNotOptimize(sqlite3_column_bytes(select.handle(), column));
        }
    }
    // The reset runs whether or not a row came back, so the next step starts the query afresh
    // rather than after the end.
    select.reset();
    return rowid;
}

// BEGIN IMMEDIATE and COMMIT around one statement, as the store saves.
struct Transaction {
    explicit Transaction(const BareDatabase& database)
        : begin(database, "BEGIN IMMEDIATE"), commit(database, "COMMIT") {}
    void run(BareStatement& statement) {
        begin.run();
        statement.run();
        commit.run();
    }
    BareStatement begin;
    BareStatement commit;
};

// Seeks forward by rowid, starting again at the first row past the last.
struct Walk {
    explicit Walk(const BareDatabase& database) : after(database, sql::selectAfter()) {}
    void step() {
        after.bind(1, rowid);
        // After the last row the seek finds nothing and showRow gives 0. Binding 0 on the next
        // step then reads from the first row again.
        rowid = showRow(after);
    }
    BareStatement after;
    std::int64_t rowid = 0;
};

void repeat(benchmark::State& state, const std::filesystem::path& book, const std::string& sql) {
    const BareDatabase database(book);
    BareStatement select(database, sql);
    for (auto _ : state) showRow(select);
}

}  // namespace

void open(benchmark::State& state, const std::filesystem::path& book) {
    const std::string firstRow = sql::selectFirst();
    // These are optionals so that the statement and the connection can be destroyed untimed inside
    // the loop.
    std::optional<BareDatabase> database;
    std::optional<BareStatement> first;
    for (auto _ : state) {
        database.emplace(book);
        first.emplace(*database, firstRow);
        showRow(*first);
        state.PauseTiming();
        // The statement is released before the connection it was prepared on.
        first.reset();
        database.reset();
        state.ResumeTiming();
    }
}

void moveFirst(benchmark::State& state, const std::filesystem::path& book) {
    repeat(state, book, sql::selectFirst());
}

void moveLast(benchmark::State& state, const std::filesystem::path& book) {
    repeat(state, book, sql::selectLast());
}

void moveNext(benchmark::State& state, const std::filesystem::path& book) {
    const BareDatabase database(book);
    Walk walk(database);
    for (auto _ : state) walk.step();
}

void movePrevious(benchmark::State& state, const std::filesystem::path& book) {
    constexpr auto kPastLast = std::numeric_limits<std::int64_t>::max();
    const BareDatabase database(book);
    BareStatement before(database, sql::selectBefore());
    // Binding the largest rowid makes the first seek land on the last row. When a seek finds
    // nothing before the first row, rowid goes back to kPastLast and the walk starts over at the
    // last row.
    std::int64_t rowid = kPastLast;
    for (auto _ : state) {
        before.bind(1, rowid);
        rowid = showRow(before);
        if (rowid == 0) rowid = kPastLast;
    }
}

// Inserts a row with a name, then deletes it untimed.
void insertRow(benchmark::State& state, const std::filesystem::path& book) {
    const BareDatabase database(book);
    Transaction transaction(database);
    BareStatement insert(database, sql::insertName());
    BareStatement erase(database, sql::deleteRow());
    const std::string name(kTypedName);
    // The name is bound once: SQLite keeps bindings across resets, so each run inserts the same
    // name.
    insert.bind(1, name);
    for (auto _ : state) {
        transaction.run(insert);
        state.PauseTiming();
        // last_insert_rowid names the row this iteration inserted. Deleting it outside a
        // transaction keeps the book's size steady.
        erase.bind(1, sqlite3_last_insert_rowid(database.handle()));
        erase.run();
        state.ResumeTiming();
    }
}

// Deletes a row inserted untimed just before.
void deleteRow(benchmark::State& state, const std::filesystem::path& book) {
    const BareDatabase database(book);
    Transaction transaction(database);
    BareStatement insert(database, sql::insertName());
    BareStatement erase(database, sql::deleteRow());
    const std::string name(kTypedName);
    insert.bind(1, name);
    for (auto _ : state) {
        state.PauseTiming();
        insert.run();
        erase.bind(1, sqlite3_last_insert_rowid(database.handle()));
        state.ResumeTiming();
        transaction.run(erase);
    }
}

// Changes the first row's name, back and forth, and leaves it as it was.
void updateRow(benchmark::State& state, const std::filesystem::path& book) {
    const BareDatabase database(book);
    Transaction transaction(database);
    BareStatement first(database, sql::selectFirst());
    first.step();
    const std::int64_t rowid = sqlite3_column_int64(first.handle(), 0);
    // The 1 skips the rowid in column 0.
    const int nameColumn = 1 + static_cast<int>(store::index(store::Field::Name));
    const auto* text = sqlite3_column_text(first.handle(), nameColumn);
    // A NULL name gives a null pointer, which is read as an empty name.
    const std::string original = text ? reinterpret_cast<const char*>(text) : "";
    first.reset();
    const std::string edited = original + " (edited)";

    BareStatement update(database, sql::updateName());
    // The rowid stays bound for every run, so only the name changes.
    update.bind(2, rowid);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        update.bind(1, flip ? edited : original);
        transaction.run(update);
    }
    // After an odd number of iterations the name is left edited. For example, three runs leave it
    // as original, edited, original, edited, so this final write restores it.
    update.bind(1, original);
    transaction.run(update);
}

// Open a connection and walk through the book.
void memory(benchmark::State& state, const std::filesystem::path& book) {
    for (auto _ : state) {
        // The watch starts before the connection opens, so opening counts as growth. The first
        // sample follows one step and the second follows kMovesWalked steps in all.
        MemoryWatch watch;
        const BareDatabase database(book);
        Walk walk(database);
        walk.step();
        watch.sample();
        for (int move = 1; move < kMovesWalked; ++move) walk.step();
        watch.sample();
        watch.report(state);
    }
}

}  // namespace bench::floor_cases
