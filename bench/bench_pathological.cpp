// bench_pathological: inputs that once took quadratic time or many times
// their size in memory. A CSV file of many numbered columns is read beside a
// linear floor; corvello-db import and export of a few huge cards run as
// child processes, whose peak resident memory is the figure.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/Csv.h"

namespace {

namespace fs = std::filesystem;

// A Google Contacts header and one row with `groups` numbered groups of four
// columns each.
std::string manyColumns(std::int64_t groups) {
    std::string header = "First Name,Last Name,Labels";
    std::string row = "Ann,Lee,";
    for (std::int64_t i = 1; i <= groups; ++i) {
        const std::string n = std::to_string(i);
        header += ",Phone " + n + " - Type,Phone " + n + " - Value,E-mail " + n +
                  " - Value,Custom " + n + " - Value";
        row += ",Mobile," + n + ",a" + n + "@example.org,c" + n;
    }
    return header + "\r\n" + row + "\r\n";
}

void csvManyColumns(benchmark::State& state) {
    const std::string file = manyColumns(state.range(0));
    for (auto _ : state) {
        std::istringstream in(file);
        exchange::CsvReader reader(in);
        exchange::Card card;
        benchmark::DoNotOptimize(reader.next(card));
    }
    state.SetComplexityN(state.range(0) * 4);
    state.counters["bytes"] = static_cast<double>(file.size());
}

// The floor: splitting the same bytes into cells once, nothing looked up.
void csvManyColumnsFloor(benchmark::State& state) {
    const std::string file = manyColumns(state.range(0));
    for (auto _ : state) {
        std::vector<std::string> cells;
        std::string cell;
        for (const char c : file) {
            if (c == ',' || c == '\n') {
                cells.push_back(std::move(cell));
                cell = {};
            } else {
                cell += c;
            }
        }
        benchmark::DoNotOptimize(cells);
    }
    state.SetComplexityN(state.range(0) * 4);
}

const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path made = fs::temp_directory_path() / "corvello-bench" / "pathological";
        fs::create_directories(made);
        return made;
    }();
    return path;
}

// Writes `file` from pieces, without holding it in memory, unless it is there.
void makeOnce(const fs::path& file, const std::function<void(std::ostream&)>& write) {
    if (fs::exists(file)) return;
    const fs::path partial = file.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        write(out);
    }
    fs::rename(partial, file);
}

struct Ran {
    long long peak = -1;  // bytes of resident memory at the most
    int status = -1;
};

// Runs corvello-db with `arguments` in folder(), its output thrown away.
Ran runCommand(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder().c_str()) != 0 || !std::freopen("/dev/null", "w", stdout) ||
            !std::freopen("/dev/null", "w", stderr))
            ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(CORVELLO_DB)};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(CORVELLO_DB, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return {};
    return {static_cast<long long>(usage.ru_maxrss) * 1024,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void reportRun(benchmark::State& state, const std::string& name, const Ran& ran, double inputSize) {
    state.counters[name + "_peak_MB"] = static_cast<double>(ran.peak) / 1e6;
    state.counters[name + "_peak_per_input"] = static_cast<double>(ran.peak) / inputSize;
    state.counters[name + "_exit"] = ran.status;
}

// Imports `source` into a new book, then exports that book again (when the
// import took the card); reports each command's peak resident memory beside
// the input's size, and its exit status (1: the card was refused).
void importAndExport(benchmark::State& state, const fs::path& source) {
    const fs::path book = folder() / (source.stem().string() + ".mdb");
    const fs::path out = folder() / (source.stem().string() + "-out.vcf");
    Ran imported;
    Ran exported;
    for (auto _ : state) {
        fs::remove(book);
        fs::remove(out);
        imported = runCommand({"import", source.filename().string(), book.filename().string()});
        if (imported.status == 0)
            exported = runCommand({"export", book.filename().string(), out.filename().string()});
    }
    fs::remove(book);
    fs::remove(out);
    const double size = static_cast<double>(fs::file_size(source));
    state.counters["input_MB"] = size / 1e6;
    reportRun(state, "import", imported, size);
    if (imported.status == 0) reportRun(state, "export", exported, size);
}

// One card of state.range(0) lines "TEL:1".
void manyPhoneLines(benchmark::State& state) {
    const std::int64_t lines = state.range(0);
    const fs::path file = folder() / ("phones-" + std::to_string(lines) + ".vcf");
    makeOnce(file, [lines](std::ostream& out) {
        out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Many numbers\r\n";
        for (std::int64_t i = 0; i < lines; ++i) out << "TEL:1\r\n";
        out << "END:VCARD\r\n";
    });
    importAndExport(state, file);
}

constexpr std::size_t kHugeValue = 200'000'000;

// One card whose note is state.range(0) MiB on one line.
void oneHugeLine(benchmark::State& state) {
    const std::int64_t mebibytes = state.range(0);
    const fs::path file = folder() / ("line-" + std::to_string(mebibytes) + ".vcf");
    makeOnce(file, [mebibytes](std::ostream& out) {
        out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Long note\r\nNOTE:";
        const std::string piece(1 << 20, 'n');
        for (std::int64_t i = 0; i < mebibytes; ++i) out << piece;
        out << "\r\nEND:VCARD\r\n";
    });
    importAndExport(state, file);
}

// One CSV row whose Other cell is state.range(0) MiB.
void oneHugeCsvCell(benchmark::State& state) {
    const std::int64_t mebibytes = state.range(0);
    const fs::path file = folder() / ("cell-" + std::to_string(mebibytes) + ".csv");
    makeOnce(file, [mebibytes](std::ostream& out) {
        out << "Name,Other\r\nLong note,\"";
        const std::string piece(1 << 20, 'c');
        for (std::int64_t i = 0; i < mebibytes; ++i) out << piece;
        out << "\"\r\n";
    });
    importAndExport(state, file);
}

// A sync of an empty book with a vdir that holds one huge card file.
void syncHugeFile(benchmark::State& state) {
    const fs::path vdir = folder() / "vdir";
    fs::create_directories(vdir);
    const fs::path file = vdir / "huge.vcf";
    makeOnce(file, [](std::ostream& out) {
        out << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:huge\r\nFN:Long note\r\nNOTE:";
        const std::string piece(1 << 20, 'n');
        for (std::size_t written = 0; written < kHugeValue; written += piece.size()) out << piece;
        out << "\r\nEND:VCARD\r\n";
    });
    const fs::path book = folder() / "sync.mdb";
    Ran synced;
    for (auto _ : state) {
        fs::remove(book);
        runCommand({"create", book.filename().string()});
        synced = runCommand({"sync", book.filename().string(), "vdir"});
    }
    fs::remove(book);
    const double size = static_cast<double>(fs::file_size(file));
    state.counters["input_MB"] = size / 1e6;
    reportRun(state, "sync", synced, size);
}

}  // namespace

BENCHMARK(csvManyColumns)
    ->Name("CsvManyColumns/reader")
    ->RangeMultiplier(2)
    ->Range(2500, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(csvManyColumnsFloor)
    ->Name("CsvManyColumns/floor")
    ->RangeMultiplier(2)
    ->Range(2500, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// Each just under the largest card the readers take, and far over it.
BENCHMARK(manyPhoneLines)
    ->Name("Memory/PhoneLines")
    ->Arg(99'000)
    ->Arg(5'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(oneHugeLine)
    ->Name("Memory/HugeLineMiB")
    ->Arg(15)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(oneHugeCsvCell)
    ->Name("Memory/HugeCsvCellMiB")
    ->Arg(15)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(syncHugeFile)->Name("Memory/SyncHugeFile")->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
