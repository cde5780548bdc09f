// corvello-db duplicates over the sample books (wall clock and processor
// time, and how many groups it found), and the window's undo of a delete:
// the red minus on a card and Ctrl+Z bringing it back, beside the same
// delete and insert done by bare SQLite in the same book, whose trigger keeps
// the deleted copy either way.
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench/BareSqlite.h"
#include "bench/BenchBooks.h"
#include "book/Duplicates.h"
#include "store/DataSource.h"

namespace {

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_Duplicates(benchmark::State& state) {
    const auto book = bench::benchBook(static_cast<std::uint64_t>(state.range(0)));
    std::size_t groups = 0;
    std::size_t grouped = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        grouped = 0;
        groups = book::findDuplicates(
            book, [&](const std::vector<store::StoredRow>& cards) { grouped += cards.size(); });
        cpu += cpuSeconds() - start;
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["cards_grouped"] = static_cast<double>(grouped);
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Duplicates)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The red minus on a card added untimed just before, and, with undo, Ctrl+Z
// bringing it back (the delete then untimed, and the card deleted again
// untimed), so that the book keeps its sample cards.
void BM_DeleteAndUndo(benchmark::State& state) {
    const auto book = bench::benchBook(static_cast<std::uint64_t>(state.range(0)));
    store::DataSource source;
    source.open(book);
    auto& cards = source.Recordset();
    const bool undo = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        cards.AddNew();
        cards.SetField(store::Field::Name, "Nora Newcard");
        cards.Update();
        if (undo) {
            cards.Delete();
            source.Refresh();
        }
        state.ResumeTiming();
        if (undo) {
            cards.BringBackDeleted();
            state.PauseTiming();
            cards.Delete();
            state.ResumeTiming();
        } else {
            cards.Delete();
            source.Refresh();
        }
    }
}
BENCHMARK(BM_DeleteAndUndo)
    ->ArgNames({"rows", "undo"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
