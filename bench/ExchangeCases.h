#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/Registration.h"

// Moving cards in and out of a book (corvello-db export, import and query),
// each beside the least that bare SQLite needs for the same work
// (ExchangeCases.cpp). Each case works in a folder of its own beside the book
// and removes what it writes.
namespace bench::exchange_cases {

// Export of every card to a new file, as vCard 4.0 and as CSV; the floor
// reads every row with a bare SELECT and writes as many bytes to a file,
// synced as the export is.
void exportVCard(benchmark::State& state, const std::filesystem::path& book);
void exportCsv(benchmark::State& state, const std::filesystem::path& book);
void exportFloor(benchmark::State& state, const std::filesystem::path& book);
void exportCsvFloor(benchmark::State& state, const std::filesystem::path& book);

// Import of the book's vCard export into a new book; the floor inserts the
// same rows, read from the book, into a new file with one prepared INSERT in
// one transaction.
void importVCard(benchmark::State& state, const std::filesystem::path& book);
void importFloor(benchmark::State& state, const std::filesystem::path& book);

// query for a name that one card holds, and for a text that none holds; the
// floor scans every row with the same predicate (LIKE on Name or Email).
void queryOne(benchmark::State& state, const std::filesystem::path& book);
void queryNone(benchmark::State& state, const std::filesystem::path& book);
void queryOneFloor(benchmark::State& state, const std::filesystem::path& book);
void queryNoneFloor(benchmark::State& state, const std::filesystem::path& book);

// The window's Find looking through every card for a text that none holds
// (store::CardSearch); the floor scans every row with LIKE on all eight
// fields.
void findNone(benchmark::State& state, const std::filesystem::path& book);
void findNoneFloor(benchmark::State& state, const std::filesystem::path& book);

// The memory that an export and an import take (counters, not times).
void exportMemory(benchmark::State& state, const std::filesystem::path& book);
void importMemory(benchmark::State& state, const std::filesystem::path& book);

}  // namespace bench::exchange_cases
