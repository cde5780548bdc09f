#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <span>
#include <string_view>

namespace bench {

// One measurement on one book.
using Case = void (*)(benchmark::State& state, const std::filesystem::path& book);

// An operation measured beside its floor, the same work done by bare SQLite.
struct Comparison {
    const char* name;
    Case measured;
    // nullptr: no floor; the figure is compared between the two books.
    Case floor;
    // Measures memory, not time: one pass is the figure.
    bool once = false;
};

// Makes (or finds) the books of a thousand and of a million cards and
// registers every comparison on each, named <name>/<rows>/<measured> and
// <name>/<rows>/floor in that order, so that each figure sits beside its
// floor; timed by the wall clock in `unit`. A failing case ends that one
// benchmark with its message. Returns false, having told why on standard
// error as `program`, when the books cannot be made.
bool registerComparisons(std::string_view program, std::span<const Comparison> comparisons,
                         std::string_view measured, benchmark::TimeUnit unit);

}  // namespace bench
