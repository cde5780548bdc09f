// How long the main window takes to open a book and show its first card, to
// go to the last card, and to delete it, on books of 1,000 and 1,000,000
// cards. Every access of the store seeks by rowid, so the figures must not
// grow with the book: after the run the 1,000,000-card processor times are
// checked to be within 1.2 times the 1,000-card ones, and the program fails
// if not.
//
// The books are the store benchmark's, made once and kept between runs; this
// benchmark works on scratch copies of them, since Delete changes the book.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchBooks.h"
#include "mainwindow/Form1.h"
#include "store/AddressRecord.h"
#include "store/Schema.h"

namespace {

namespace fs = std::filesystem;

constexpr double kAllowedGrowth = 1.2;
constexpr std::int64_t kSmallBook = 1'000;
constexpr std::int64_t kLargeBook = 1'000'000;

void exec(const fs::path& book, const std::string& sql) {
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(book.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (code == SQLITE_OK) code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    const std::string reason = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (code != SQLITE_OK) throw std::runtime_error(sql + ": " + reason);
}

// The card that the benchmarks put at the end of the book: a copy of the
// first, so that both book sizes show the same texts and differ in size alone.
std::string appendFirstCard() {
    const auto columns = store::columnList();
    return "INSERT INTO " + store::quoted(store::kTableName) + " (" + columns + ") SELECT " +
           columns + " FROM " + store::quoted(store::kTableName) + " ORDER BY rowid LIMIT 1";
}

// A scratch copy of the benchmark book of `cards` cards, as "Address.mdb" in
// a folder of its own that is removed at the end of the run; its last card is
// replaced by a copy of the first.
class ScratchBook {
public:
    explicit ScratchBook(std::int64_t cards)
        : folder_(fs::temp_directory_path() / "corvello-bench" /
                  ("window-" + std::to_string(cards))) {
        const fs::path book = bench::benchBook(static_cast<std::uint64_t>(cards));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path copy = folder_ / "Address.mdb";
        fs::copy_file(book, copy);
        exec(copy, R"(DELETE FROM "Address" WHERE rowid = (SELECT max(rowid) FROM "Address"))");
        exec(copy, appendFirstCard());
    }
    ~ScratchBook() { fs::remove_all(folder_); }
    ScratchBook(const ScratchBook&) = delete;
    ScratchBook& operator=(const ScratchBook&) = delete;

    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
};

// Makes the scratch book of the benchmark's size the current folder's book,
// where the window opens it. Fails the benchmark when the book cannot be had.
bool enterBook(benchmark::State& state) {
    static std::map<std::int64_t, std::unique_ptr<ScratchBook>> books;
    try {
        auto& book = books[state.range(0)];
        if (!book) book = std::make_unique<ScratchBook>(state.range(0));
        fs::current_path(book->folder());
        return true;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return false;
    }
}

QString shownName(const Form1& form) { return form.findChild<QLineEdit*>("txtName")->text(); }

void BM_OpenToFirstCard(benchmark::State& state) {
    if (!enterBook(state)) return;
    for (auto _ : state) {
        auto form = std::make_unique<Form1>();
        form->openBook();
        form->show();
        QApplication::processEvents();
        state.PauseTiming();
        if (shownName(*form).isEmpty()) state.SkipWithError("no card shown");
        form.reset();
        state.ResumeTiming();
    }
}

void BM_Last(benchmark::State& state) {
    if (!enterBook(state)) return;
    Form1 form;
    form.openBook();
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        form.cmdFirst_Click();
        state.ResumeTiming();
        form.cmdLast_Click();
    }
    if (shownName(form).isEmpty()) state.SkipWithError("no card shown");
}

// Another program's connection, which puts a card back after each Delete so
// that the book keeps its size and its last card.
class CardRestorer {
public:
    CardRestorer() {
        sqlite3_open_v2("Address.mdb", &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(db_, appendFirstCard().c_str(), -1, &insert_, nullptr);
    }
    ~CardRestorer() {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    CardRestorer(const CardRestorer&) = delete;
    CardRestorer& operator=(const CardRestorer&) = delete;

    bool restore() {
        const bool done = sqlite3_step(insert_) == SQLITE_DONE;
        sqlite3_reset(insert_);
        return done;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

void BM_Delete(benchmark::State& state) {
    if (!enterBook(state)) return;
    Form1 form;
    form.openBook();
    form.show();
    QApplication::processEvents();
    CardRestorer restorer;
    for (auto _ : state) {
        state.PauseTiming();
        form.cmdLast_Click();
        state.ResumeTiming();
        form.cmdDelete_Click();
        state.PauseTiming();
        if (!restorer.restore()) state.SkipWithError("cannot put the deleted card back");
        state.ResumeTiming();
    }
}

// Five repetitions each. The fastest is compared: other work on the machine
// only ever adds time.
void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(kSmallBook)->Arg(kLargeBook)->Unit(benchmark::kMicrosecond);
    benchmark->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark->ComputeStatistics("min", [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    });
}

BENCHMARK(BM_OpenToFirstCard)->Apply(sizes);
BENCHMARK(BM_Last)->Apply(sizes);
BENCHMARK(BM_Delete)->Apply(sizes);

// Shows the figures as usual and keeps each benchmark's times per book size.
// The check is on the processor time, which is the work the program does for
// the book; the wall-clock time is shown beside it, since on a busy machine it
// also measures the neighbours.
class GrowthCheck : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the fastest stands for the benchmark.
            if (run.error_occurred ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min")) {
                continue;
            }
            times_[run.run_name.function_name][run.run_name.args] = {run.GetAdjustedRealTime(),
                                                                     run.GetAdjustedCPUTime()};
        }
    }

    // Prints the growth from the small to the large book; false when any
    // benchmark's processor time grew by more than allowed.
    bool report() const {
        bool within = true;
        for (const auto& [name, bySize] : times_) {
            const auto small = bySize.find(std::to_string(kSmallBook));
            const auto large = bySize.find(std::to_string(kLargeBook));
            if (small == bySize.end() || large == bySize.end()) continue;
            const double cpuGrowth = large->second.cpu / small->second.cpu;
            const double realGrowth = large->second.real / small->second.real;
            const bool ok = cpuGrowth <= kAllowedGrowth;
            within = within && ok;
            std::printf("%-20s 1,000,000 / 1,000 cards: CPU %.2fx %s, wall clock %.2fx\n",
                        name.c_str(), cpuGrowth, ok ? "(within 1.2x)" : "(MORE THAN 1.2x)",
                        realGrowth);
        }
        return within;
    }

private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, std::map<std::string, Times>> times_;
};

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path start = fs::current_path();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GrowthCheck reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::current_path(start);
    return reporter.report() ? 0 : 1;
}
