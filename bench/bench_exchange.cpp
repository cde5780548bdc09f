// bench_exchange: corvello-db export, import and query, each beside the same
// work done by bare SQLite, on books of a thousand and of a million cards.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "bench/BenchBooks.h"
#include "bench/ExchangeCases.h"
#include "bench/Registration.h"

namespace {

using namespace bench;
using namespace bench::exchange_cases;

struct Operation {
    const char* name;
    Case command;
    Case floor;  // nullptr: a memory figure, compared between the two books
};

constexpr std::array kOperations = {
    Operation{"ExportVCard", exportVCard, exportFloor},
    Operation{"ExportCsv", exportCsv, exportCsvFloor},
    Operation{"ImportVCard", importVCard, importFloor},
    Operation{"QueryOne", queryOne, queryOneFloor},
    Operation{"QueryNone", queryNone, queryNoneFloor},
    Operation{"FindNone", findNone, findNoneFloor},
    Operation{"ExportMemory", exportMemory, nullptr},
    Operation{"ImportMemory", importMemory, nullptr},
};

}  // namespace

int main(int argc, char* argv[]) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::vector<std::filesystem::path> books;
    try {
        for (const auto rows : kBookRows) books.push_back(benchBook(rows));
    } catch (const std::exception& error) {
        std::cerr << "bench_exchange: " << error.what() << '\n';
        return 1;
    }

    // Names read <operation>/<rows>/command and <operation>/<rows>/floor.
    for (const auto& operation : kOperations) {
        for (std::size_t i = 0; i < books.size(); ++i) {
            const std::string prefix =
                std::string(operation.name) + "/" + std::to_string(kBookRows[i]) + "/";
            const bool memory = operation.floor == nullptr;
            registerCase(prefix + "command", operation.command, books[i], memory,
                         benchmark::kMillisecond);
            if (!memory)
                registerCase(prefix + "floor", operation.floor, books[i], false,
                             benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
