#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string_view>

#include "bench/Registration.h"

namespace bench {

// The name typed into every new card.
inline constexpr std::string_view kTypedName = "Nora Newcard";
// How many moves the memory measurements make through the book.
inline constexpr int kMovesWalked = 5000;

// Each operation through the store, as the program uses it (StoreCases.cpp).
namespace store_cases {
void open(benchmark::State& state, const std::filesystem::path& book);
void moveFirst(benchmark::State& state, const std::filesystem::path& book);
void moveLast(benchmark::State& state, const std::filesystem::path& book);
void moveNext(benchmark::State& state, const std::filesystem::path& book);
void movePrevious(benchmark::State& state, const std::filesystem::path& book);
void addNew(benchmark::State& state, const std::filesystem::path& book);
void deleteAndRefresh(benchmark::State& state, const std::filesystem::path& book);
void editField(benchmark::State& state, const std::filesystem::path& book);
void memory(benchmark::State& state, const std::filesystem::path& book);
}  // namespace store_cases

// The same work done by bare SQLite: the least each operation can cost
// (FloorCases.cpp).
namespace floor_cases {
void open(benchmark::State& state, const std::filesystem::path& book);
void moveFirst(benchmark::State& state, const std::filesystem::path& book);
void moveLast(benchmark::State& state, const std::filesystem::path& book);
void moveNext(benchmark::State& state, const std::filesystem::path& book);
void movePrevious(benchmark::State& state, const std::filesystem::path& book);
void insertRow(benchmark::State& state, const std::filesystem::path& book);
void deleteRow(benchmark::State& state, const std::filesystem::path& book);
void updateRow(benchmark::State& state, const std::filesystem::path& book);
void memory(benchmark::State& state, const std::filesystem::path& book);
}  // namespace floor_cases

}  // namespace bench
