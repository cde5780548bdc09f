/*
 * Benchmark cases for export, import, query and Find, each paired with a bare-SQLite floor doing
 * comparable work, plus two memory cases. Every case that writes files does so inside a
 * WorkFolder, and file sizes and removals are done with timing paused so that only the work itself
 * is measured. The query cases hold an OnlyCard for their whole run, which adds one known card
 * before timing starts and removes it afterwards. watchMemory runs the work on the calling thread
 * while a second thread samples memory use.
 */
#include "bench/ExchangeCases.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/BareSqlite.h"
#include "bench/Memory.h"
#include "book/ExportCards.h"
#include "book/ImportCards.h"
#include "book/QueryCards.h"
#include "store/AddressRecord.h"
#include "store/CardSearch.h"
#include "store/Schema.h"

namespace bench::exchange_cases {
namespace {

namespace fs = std::filesystem;

// The one card that the query for one card finds.
constexpr const char* kOnlyName = "Quentin Zyxwvut";
constexpr const char* kOneText = "zyxwvut";
constexpr const char* kNoneText = "nobody by this name";

// A folder beside the book for one case's files, emptied before and after.
class WorkFolder {
public:
    // For "book-1000.mdb", the folder is "book-1000-exchange". Files left by an earlier run that
    // stopped partway are removed first.
    explicit WorkFolder(const fs::path& book)
        : path_(book.parent_path() / (book.stem().string() + "-exchange")) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~WorkFolder() { fs::remove_all(path_); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

// The names are separated by commas, with none before the first one.
std::string columnList() {
    std::string list;
    for (const auto name : store::kColumnNames) {
        list += (list.empty() ? "" : ", ") + store::quoted(name);
    }
    return list;
}

void exportCommand(benchmark::State& state, const fs::path& book, book::ExportFormat format,
                   const char* name) {
    const WorkFolder folder(book);
    const fs::path out = folder / name;
    for (auto _ : state) {
        book::exportCards(book, out, format, std::cout);
        state.PauseTiming();
        // The "bytes" counter reports the size of the last file written.
        state.counters["bytes"] = static_cast<double>(fs::file_size(out));
        fs::remove(out);
        state.ResumeTiming();
    }
}

// Reads every row and writes its values, then pads the file to `bytes`.
void exportBare(benchmark::State& state, const fs::path& book, book::ExportFormat format) {
    const WorkFolder folder(book);
    // The export's size, which the floor writes too.
    const fs::path sample = folder / "sample";
    // This is untimed, done once, to learn how many bytes the export writes for this book.
    book::exportCards(book, sample, format, std::cout);
    const auto bytes = fs::file_size(sample);
    fs::remove(sample);

    const fs::path out = folder / "floor";
    const BareDatabase database(book);
    BareStatement rows(database, "SELECT " + columnList() + " FROM " +
                                     store::quoted(store::kTableName) + " ORDER BY rowid");
    for (auto _ : state) {
        // Mode "x" fails when the file exists, so a file left behind by an iteration stops the
        // case rather than being appended to.
        std::FILE* file = std::fopen(out.c_str(), "wbx");
        if (!file) throw std::runtime_error("cannot make " + out.string());
        std::size_t written = 0;
        // Text-to-text copies are made from each column's bytes; NULL columns write nothing.
        while (rows.step()) {
            for (int column = 0; column < static_cast<int>(store::kFieldCount); ++column) {
                const auto* text = sqlite3_column_text(rows.handle(), column);
                const auto size =
                    static_cast<std::size_t>(sqlite3_column_bytes(rows.handle(), column));
                if (text) written += std::fwrite(text, 1, size, file);
            }
        }
        rows.reset();
        // Newlines pad the file up to the export's size. If the columns hold 800 bytes and the
        // export wrote 1000, 200 newlines are added; a larger total gets no padding.
        for (; written < bytes; ++written) std::fputc('\n', file);
        std::fflush(file);
        ::fsync(fileno(file));
        std::fclose(file);
        state.PauseTiming();
        state.counters["bytes"] = static_cast<double>(fs::file_size(out));
        fs::remove(out);
        state.ResumeTiming();
    }
}

// What "corvello-db query" does: open the book, find, and write the answer.
std::size_t query(const fs::path& file, const char* text, std::ostream& out) {
    // The return value is whatever find returns; the output goes to the stream given.
    const book::AddressQuery query(file);
    out << query.book() << '\n';
    return query.find(text, [&out](const book::FoundAddress& address) {
        out << address.email << '\t' << address.name << '\t' << address.phone << '\n';
    });
}

void queryCommand(benchmark::State& state, const fs::path& book, const char* text) {
    // Writing to /dev/null keeps terminal output out of the time, and DoNotOptimize keeps the call
    // from being dropped.
    std::ofstream discard("/dev/null");
    for (auto _ : state) benchmark::DoNotOptimize(query(book, text, discard));
}

void queryBare(benchmark::State& state, const fs::path& book, const char* text) {
    const BareDatabase database(book);
    BareStatement scan(database, "SELECT rowid, " + columnList() + " FROM " +
                                     store::quoted(store::kTableName) +
                                     " WHERE \"Name\" LIKE ?1 OR \"Email\" LIKE ?1 ORDER BY rowid");
    // The pattern becomes "%zyxwvut%", a substring match. SQLite's LIKE ignores ASCII case, and
    // the value is bound once because reset() keeps bindings.
    const std::string pattern = std::string("%") + text + "%";
    scan.bind(1, pattern);
    for (auto _ : state) {
        while (scan.step()) benchmark::DoNotOptimize(sqlite3_column_text(scan.handle(), 1));
        scan.reset();
    }
}

// Adds the one card the query for one card finds for the length of a case,
// and brings the search index up to date untimed.
class OnlyCard {
public:
    // The card is inserted with a connection that is closed when the constructor ends.
    explicit OnlyCard(const fs::path& book) : book_(book) {
        const BareDatabase database(book_);
        BareStatement insert(database,
                             "INSERT INTO \"Address\" (\"Name\", \"Email\") VALUES "
                             "('Quentin Zyxwvut', 'qz@corvello.example')");
        insert.run();
        std::ofstream discard("/dev/null");
        query(book_, kOneText, discard);
    }
    // The card is deleted by its name, and the query runs once more, untimed, after the deletion.
    ~OnlyCard() {
        const BareDatabase database(book_);
        BareStatement remove(database,
                             "DELETE FROM \"Address\" WHERE \"Name\" = 'Quentin Zyxwvut'");
        remove.run();
        std::ofstream discard("/dev/null");
        query(book_, kOneText, discard);
    }
    OnlyCard(const OnlyCard&) = delete;
    OnlyCard& operator=(const OnlyCard&) = delete;

private:
    fs::path book_;
};

// Samples the memory in use every few milliseconds while `work` runs.
template <typename Work>
void watchMemory(benchmark::State& state, Work work) {
    for (auto _ : state) {
        MemoryWatch watch;
        // The flag is atomic because the sampler thread reads it while this thread sets it.
        std::atomic<bool> done = false;
        std::thread sampler([&] {
            while (!done) {
                watch.sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        work();
        done = true;
        // Joining first means the last sample and the report are never made while the sampler is
        // still sampling.
        sampler.join();
        watch.sample();
        watch.report(state);
    }
}

}  // namespace

void exportVCard(benchmark::State& state, const fs::path& book) {
    exportCommand(state, book, book::ExportFormat::VCard4, "cards.vcf");
}

void exportCsv(benchmark::State& state, const fs::path& book) {
    exportCommand(state, book, book::ExportFormat::Csv, "cards.csv");
}

void exportFloor(benchmark::State& state, const fs::path& book) {
    exportBare(state, book, book::ExportFormat::VCard4);
}

void exportCsvFloor(benchmark::State& state, const fs::path& book) {
    exportBare(state, book, book::ExportFormat::Csv);
}

void importVCard(benchmark::State& state, const fs::path& book) {
    const WorkFolder folder(book);
    const fs::path source = folder / "cards.vcf";
    // The source is exported once, untimed, and every iteration imports the same file.
    book::exportCards(book, source, book::ExportFormat::VCard4, std::cout);
    const fs::path made = folder / "imported.mdb";
    for (auto _ : state) {
        book::importCards(source, made);
        state.PauseTiming();
        fs::remove(made);
        state.ResumeTiming();
    }
}

void importFloor(benchmark::State& state, const fs::path& book) {
    const WorkFolder folder(book);
    const fs::path made = folder / "floor.mdb";
    const BareDatabase source(book);
    BareStatement rows(source, "SELECT " + columnList() + " FROM " +
                                   store::quoted(store::kTableName) + " ORDER BY rowid");
    std::string insertSql = "INSERT INTO \"Address\" (" + columnList() + ") VALUES (?1";
    // With kFieldCount of 8, this gives "?1, ?2, ..., ?8", one parameter for each column.
    for (std::size_t i = 2; i <= store::kFieldCount; ++i) insertSql += ", ?" + std::to_string(i);
    insertSql += ")";
    for (auto _ : state) {
        ::close(::open(made.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644));
        {
            const BareDatabase target(made);
            // With no journal, no syncing and a single transaction, this is the cheapest way
            // SQLite can write the rows.
            BareStatement(target, "PRAGMA journal_mode = OFF").run();
            BareStatement(target, "PRAGMA synchronous = OFF").run();
            BareStatement(target, "CREATE TABLE \"Address\" (\"ID\" INTEGER PRIMARY KEY, " +
                                      columnList() + ")")
                .run();
            BareStatement(target, "BEGIN").run();
            BareStatement insert(target, insertSql);
            while (rows.step()) {
                for (int column = 0; column < static_cast<int>(store::kFieldCount); ++column) {
                    // SQLITE_STATIC points into the current row of rows, so insert must run before
                    // rows steps again, which insert.run() does.
                    sqlite3_bind_text(
                        insert.handle(), column + 1,
                        reinterpret_cast<const char*>(sqlite3_column_text(rows.handle(), column)),
                        sqlite3_column_bytes(rows.handle(), column), SQLITE_STATIC);
                }
                insert.run();
            }
            rows.reset();
            BareStatement(target, "COMMIT").run();
        }
        // The block above closes the target connection first, and syncing the finished file then
        // matches the durability of the import.
        const int descriptor = ::open(made.c_str(), O_RDONLY);
        ::fsync(descriptor);
        ::close(descriptor);
        state.PauseTiming();
        fs::remove(made);
        state.ResumeTiming();
    }
}

void queryOne(benchmark::State& state, const fs::path& book) {
    const OnlyCard only(book);
    queryCommand(state, book, kOneText);
}

void queryNone(benchmark::State& state, const fs::path& book) {
    const OnlyCard only(book);
    queryCommand(state, book, kNoneText);
}

void queryOneFloor(benchmark::State& state, const fs::path& book) {
    const OnlyCard only(book);
    queryBare(state, book, kOneText);
}

void queryNoneFloor(benchmark::State& state, const fs::path& book) {
    const OnlyCard only(book);
    queryBare(state, book, kNoneText);
}

void findNone(benchmark::State& state, const fs::path& book) {
    store::CardSearch search(book.string());
    for (auto _ : state) {
        // Any outcome other than NotFound means the text was found somewhere, and the case stops
        // with an error.
        const auto result = search.find(kNoneText, 1, store::CardSearch::Direction::Forward);
        if (result.outcome != store::CardSearch::Result::Outcome::NotFound) {
            state.SkipWithError("found a card");
        }
    }
}

void findNoneFloor(benchmark::State& state, const fs::path& book) {
    const BareDatabase database(book);
    std::string where;
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        where += (i > 0 ? " OR " : "") + store::quoted(store::kColumnNames[i]) + " LIKE ?1";
    }
    BareStatement scan(database, "SELECT rowid FROM " + store::quoted(store::kTableName) +
                                     " WHERE " + where + " ORDER BY rowid");
    const std::string pattern = std::string("%") + kNoneText + "%";
    scan.bind(1, pattern);
    for (auto _ : state) {
        while (scan.step()) benchmark::DoNotOptimize(sqlite3_column_int64(scan.handle(), 0));
        scan.reset();
    }
}

void exportMemory(benchmark::State& state, const fs::path& book) {
    const WorkFolder folder(book);
    const fs::path out = folder / "cards.vcf";
    watchMemory(state, [&] {
        book::exportCards(book, out, book::ExportFormat::VCard4, std::cout);
        // The file is removed inside the measured work, so every iteration writes a new file.
        fs::remove(out);
    });
}

void importMemory(benchmark::State& state, const fs::path& book) {
    const WorkFolder folder(book);
    const fs::path source = folder / "cards.vcf";
    book::exportCards(book, source, book::ExportFormat::VCard4, std::cout);
    const fs::path made = folder / "imported.mdb";
    watchMemory(state, [&] {
        book::importCards(source, made);
        fs::remove(made);
    });
}

}  // namespace bench::exchange_cases
