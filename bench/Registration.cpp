/*
 * Builds the sample books once and registers a measured case and, where one exists, its floor for
 * each comparison and book. Each case runs inside a lambda that turns a thrown exception into a
 * skipped benchmark.
 */
#include "bench/Registration.h"

#include <array>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchBooks.h"

namespace bench {
namespace {

constexpr std::array<std::uint64_t, 2> kBookRows = {1'000, 1'000'000};

void registerCase(const std::string& name, Case run, const std::filesystem::path& book, bool once,
                  benchmark::TimeUnit unit) {
    // The lambda captures run and book by value, so it stays valid after registerComparisons
    // returns.
    auto* benchmark = benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        try {
            run(state, book);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
    });
    benchmark->Unit(unit)->UseRealTime();
    // Memory cases set once, so they run a single iteration and that pass is the figure.
    if (once) benchmark->Iterations(1);
}

}  // namespace

bool registerComparisons(std::string_view program, std::span<const Comparison> comparisons,
                         std::string_view measured, benchmark::TimeUnit unit) {
    std::vector<std::filesystem::path> books;
    try {
        // Books are made before anything is registered, so a failure here leaves no benchmarks
        // registered.
        for (const auto rows : kBookRows) books.push_back(benchBook(rows));
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << '\n';
        return false;
    }
    for (const auto& comparison : comparisons) {
        for (std::size_t i = 0; i < books.size(); ++i) {
            // For example, the first book gives names such as "ExportVCard/1000/command" and
            // "ExportVCard/1000/floor".
            const std::string prefix =
                std::string(comparison.name) + "/" + std::to_string(kBookRows[i]) + "/";
            registerCase(prefix + std::string(measured), comparison.measured, books[i],
                         comparison.once, unit);
            if (comparison.floor) {
                registerCase(prefix + "floor", comparison.floor, books[i], comparison.once, unit);
            }
        }
    }
    return true;
}

}  // namespace bench
