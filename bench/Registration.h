#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// One measurement on one book.
using Case = void (*)(benchmark::State& state, const std::filesystem::path& book);

// The sizes of the books every benchmark program runs on.
inline constexpr std::array<std::uint64_t, 2> kBookRows = {1'000, 1'000'000};

// Registers `run` on `book` under `name`, timed by the wall clock in `unit`;
// `once` runs it a single time (a memory figure). A failure ends that one
// benchmark with its message instead of the whole run.
void registerCase(const std::string& name, Case run, const std::filesystem::path& book, bool once,
                  benchmark::TimeUnit unit);

}  // namespace bench
