// bench_exchange: corvello-db export, import and query, each beside the same
// work done by bare SQLite, on books of a thousand and of a million cards.
#include <benchmark/benchmark.h>

#include <array>

#include "bench/ExchangeCases.h"
#include "bench/Registration.h"

namespace {

using namespace bench;
using namespace bench::exchange_cases;

constexpr std::array kOperations = {
    Comparison{"ExportVCard", exportVCard, exportFloor},
    Comparison{"ExportCsv", exportCsv, exportCsvFloor},
    Comparison{"ImportVCard", importVCard, importFloor},
    Comparison{"QueryOne", queryOne, queryOneFloor},
    Comparison{"QueryNone", queryNone, queryNoneFloor},
    Comparison{"FindNone", findNone, findNoneFloor},
    Comparison{"ExportMemory", exportMemory, nullptr, true},
    Comparison{"ImportMemory", importMemory, nullptr, true},
};

}  // namespace

int main(int argc, char* argv[]) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!registerComparisons("bench_exchange", kOperations, "command", benchmark::kMillisecond)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
