// bench_store: each operation of the store beside the same work done by bare
// SQLite, on books of a thousand and of a million cards.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchBooks.h"
#include "bench/Cases.h"
#include "bench/Registration.h"

namespace {

using namespace bench;

struct Operation {
    const char* name;
    Case store;
    Case floor;
    // Measures memory, not time: one pass is the figure.
    bool once = false;
};

constexpr std::array kOperations = {
    Operation{"Open", store_cases::open, floor_cases::open},
    Operation{"MoveFirst", store_cases::moveFirst, floor_cases::moveFirst},
    Operation{"MoveLast", store_cases::moveLast, floor_cases::moveLast},
    Operation{"MoveNext", store_cases::moveNext, floor_cases::moveNext},
    Operation{"MovePrevious", store_cases::movePrevious, floor_cases::movePrevious},
    Operation{"AddNew", store_cases::addNew, floor_cases::insertRow},
    Operation{"DeleteRefresh", store_cases::deleteAndRefresh, floor_cases::deleteRow},
    Operation{"EditField", store_cases::editField, floor_cases::updateRow},
    Operation{"Memory", store_cases::memory, floor_cases::memory, true},
};

}  // namespace

int main(int argc, char* argv[]) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::vector<std::filesystem::path> books;
    try {
        for (const auto rows : kBookRows) books.push_back(benchBook(rows));
    } catch (const std::exception& error) {
        std::cerr << "bench_store: " << error.what() << '\n';
        return 1;
    }

    // Names read <operation>/<rows>/store and <operation>/<rows>/floor, in
    // that order, so that each figure sits beside its floor.
    for (const auto& operation : kOperations) {
        for (std::size_t i = 0; i < books.size(); ++i) {
            const std::string prefix =
                std::string(operation.name) + "/" + std::to_string(kBookRows[i]) + "/";
            registerCase(prefix + "store", operation.store, books[i], operation.once,
                         benchmark::kMicrosecond);
            registerCase(prefix + "floor", operation.floor, books[i], operation.once,
                         benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
