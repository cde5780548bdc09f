// bench_sync: corvello-db sync of a book of 10,000 cards with its vdir, with
// nothing changed and with 10 cards changed on each side, beside the floor of
// reading the book once and listing the folder once.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "book/MakeAddressBook.h"
#include "sync/Synchronizer.h"

namespace {

constexpr std::uint64_t kCards = 10'000;
constexpr int kChangedEachSide = 10;

namespace fs = std::filesystem;

struct Pair {
    fs::path book;
    fs::path folder;
};

// A book and its vdir, synced once; made anew for every run of the benchmark
// so that earlier runs' edits do not pile up.
const Pair& syncedPair() {
    static const Pair pair = [] {
        const fs::path root = fs::temp_directory_path() / "corvello-bench-sync";
        fs::remove_all(root);
        fs::create_directories(root / "contacts");
        Pair made{book::makeAddressBook(root / "book.mdb", kCards), root / "contacts"};
        cardsync::syncBook(made.book, made.folder);
        // Files written in the last two seconds are compared by content on
        // the next sync (their time stamps may not show a change yet); after
        // that, a sync settles their stamps in the state.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        cardsync::syncBook(made.book, made.folder);
        return made;
    }();
    return pair;
}

void exec(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

// Edits the Work field of `count` cards in the book, and the telephone
// number of `count` other cards in their files, as a phone would.
void changeBothSides(const Pair& pair, int round) {
    sqlite3* db = nullptr;
    sqlite3_open(pair.book.c_str(), &db);
    const std::string work = "'+1 555 " + std::to_string(round) + "'";
    exec(db, "UPDATE Address SET Work = " + work +
                 " WHERE rowid <= " + std::to_string(kChangedEachSide));
    sqlite3_close(db);
    int edited = 0;
    for (const auto& entry : fs::directory_iterator(pair.folder)) {
        if (edited == kChangedEachSide) break;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const auto fn = text.find("\r\nFN:");
        if (fn == std::string::npos) continue;
        text.insert(fn + 5, "X");
        const fs::path temporary = pair.folder / ".bench.tmp";
        std::ofstream(temporary, std::ios::binary) << text;
        fs::rename(temporary, entry.path());
        ++edited;
    }
}

void BM_SyncUnchanged(benchmark::State& state) {
    const auto& pair = syncedPair();
    for (auto _ : state) {
        const auto summary = cardsync::syncBook(pair.book, pair.folder);
        benchmark::DoNotOptimize(summary.book.changed);
    }
}

void BM_SyncTenChangedEachSide(benchmark::State& state) {
    const auto& pair = syncedPair();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeBothSides(pair, ++round);
        state.ResumeTiming();
        const auto summary = cardsync::syncBook(pair.book, pair.folder);
        if (summary.book.changed + summary.folder.changed < kChangedEachSide) {
            state.SkipWithError("the changes were not synced");
        }
    }
}

// The floor: every card's UID and eight values read once, and the folder
// listed once, with each file's size and time (as "ls -l" lists it: what any
// sync must look at to see which files changed), or its names alone.
std::size_t readBook(const Pair& pair) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(pair.book.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT UID, Name, Address, Work, Home, Fax, Email, Website, Other "
                       "FROM Address",
                       -1, &select, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int i = 0; i < 9; ++i) {
            sqlite3_column_text(select, i);
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, i));
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return bytes;
}

std::size_t listFolder(const Pair& pair, bool withStat) {
    DIR* folder = opendir(pair.folder.c_str());
    std::size_t sizes = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        struct stat status {};
        if (withStat) fstatat(dirfd(folder), entry->d_name, &status, 0);
        sizes += static_cast<std::size_t>(status.st_size) + 1;
    }
    closedir(folder);
    return sizes;
}

void BM_FloorReadBookListFolder(benchmark::State& state) {
    const auto& pair = syncedPair();
    for (auto _ : state) benchmark::DoNotOptimize(readBook(pair) + listFolder(pair, true));
}

void BM_FloorReadBookListNames(benchmark::State& state) {
    const auto& pair = syncedPair();
    for (auto _ : state) benchmark::DoNotOptimize(readBook(pair) + listFolder(pair, false));
}

}  // namespace

BENCHMARK(BM_FloorReadBookListFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloorReadBookListNames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SyncUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SyncTenChangedEachSide)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
