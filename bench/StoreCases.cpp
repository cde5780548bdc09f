#include <optional>
#include <string>

#include "bench/Cases.h"
#include "bench/Memory.h"
#include "store/DataSource.h"

namespace bench::store_cases {
namespace {

using store::Field;

void shown(const store::Recordset& cards) {
    benchmark::DoNotOptimize(cards.Fields()[Field::Name].data());
}

// Keeps going past the last card by starting again at the first.
void stepForward(store::Recordset& cards) {
    cards.MoveNext();
    if (cards.EOF_()) cards.MoveFirst();
}

}  // namespace

void open(benchmark::State& state, const std::filesystem::path& book) {
    std::optional<store::DataSource> source;
    for (auto _ : state) {
        source.emplace();
        source->open(book);
        shown(source->Recordset());
        state.PauseTiming();
        source.reset();
        state.ResumeTiming();
    }
}

void moveFirst(benchmark::State& state, const std::filesystem::path& book) {
    store::DataSource source;
    source.open(book);
    auto& cards = source.Recordset();
    for (auto _ : state) {
        cards.MoveFirst();
        shown(cards);
    }
}

void moveLast(benchmark::State& state, const std::filesystem::path& book) {
    store::DataSource source;
    source.open(book);
    auto& cards = source.Recordset();
    for (auto _ : state) {
        cards.MoveLast();
        shown(cards);
    }
}

void moveNext(benchmark::State& state, const std::filesystem::path& book) {
    store::DataSource source;
    source.open(book);
    auto& cards = source.Recordset();
    for (auto _ : state) {
        stepForward(cards);
        shown(cards);
    }
}

void movePrevious(benchmark::State& state, const std::filesystem::path& book) {
    store::DataSource source;
    source.open(book);
    auto& cards = source.Recordset();
    cards.MoveLast();
    for (auto _ : state) {
        cards.MovePrevious();
        if (cards.BOF()) cards.MoveLast();
        shown(cards);
    }
}

// A new card with a typed name, saved; then deleted untimed, so that the
// book keeps its size.
void addNew(benchmark::State& state, const std::filesystem::path& book) {
    store::DataSource source;
    source.open(book);
    auto& cards = source.Recordset();
    const std::string name(kTypedName);
    for (auto _ : state) {
        cards.AddNew();
        cards.SetField(Field::Name, name);
        cards.Update();
        state.PauseTiming();
        cards.Delete();
        state.ResumeTiming();
    }
}

// Deletes a card added untimed just before, then reads the book again.
void deleteAndRefresh(benchmark::State& state, const std::filesystem::path& book) {
    store::DataSource source;
    source.open(book);
    auto& cards = source.Recordset();
    const std::string name(kTypedName);
    for (auto _ : state) {
        state.PauseTiming();
        cards.AddNew();
        cards.SetField(Field::Name, name);
        cards.Update();
        state.ResumeTiming();
        cards.Delete();
        source.Refresh();
    }
}

// Changes the first card's name and saves it, back and forth, and leaves the
// name as it was.
void editField(benchmark::State& state, const std::filesystem::path& book) {
    store::DataSource source;
    source.open(book);
    auto& cards = source.Recordset();
    const std::string original = cards.Fields()[Field::Name];
    const std::string edited = original + " (edited)";
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        cards.SetField(Field::Name, flip ? edited : original);
        cards.Update();
    }
    cards.SetField(Field::Name, original);
    cards.Update();
}

// Open a data source and walk through the book.
void memory(benchmark::State& state, const std::filesystem::path& book) {
    for (auto _ : state) {
        MemoryWatch watch;
        store::DataSource source;
        source.open(book);
        watch.sample();
        for (int move = 0; move < kMovesWalked; ++move) stepForward(source.Recordset());
        watch.sample();
        watch.report(state);
    }
}

}  // namespace bench::store_cases
