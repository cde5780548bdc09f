// bench_store: each operation of the store beside the same work done by bare
// SQLite, on books of a thousand and of a million cards.
#include <benchmark/benchmark.h>

#include <array>

#include "bench/Cases.h"
#include "bench/Registration.h"

namespace {

using namespace bench;

constexpr std::array kOperations = {
    Comparison{"Open", store_cases::open, floor_cases::open},
    Comparison{"MoveFirst", store_cases::moveFirst, floor_cases::moveFirst},
    Comparison{"MoveLast", store_cases::moveLast, floor_cases::moveLast},
    Comparison{"MoveNext", store_cases::moveNext, floor_cases::moveNext},
    Comparison{"MovePrevious", store_cases::movePrevious, floor_cases::movePrevious},
    Comparison{"AddNew", store_cases::addNew, floor_cases::insertRow},
    Comparison{"DeleteRefresh", store_cases::deleteAndRefresh, floor_cases::deleteRow},
    Comparison{"EditField", store_cases::editField, floor_cases::updateRow},
    Comparison{"Memory", store_cases::memory, floor_cases::memory, true},
};

}  // namespace

int main(int argc, char* argv[]) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!registerComparisons("bench_store", kOperations, "store", benchmark::kMicrosecond))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
