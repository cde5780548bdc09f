// The window's Find through a book of 1,000,000 cards for a text that no card
// holds: the wall-clock time from pressing Find Next until the dialog says
// so; the processor time the search took on its worker thread (search_cpu_ms,
// the figure to read on a busy machine, where the wall clock also measures
// the neighbours); and how late the window's 10 ms timer fired at worst
// meanwhile (longest_stall_ms: the search runs on a worker thread, so the
// window keeps its turns however long the search takes).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <ctime>

#include "bench/BenchBooks.h"
#include "dialogs/FindDialog.h"
#include "mainwindow/Form1.h"

namespace {

constexpr std::uint64_t kCards = 1'000'000;
constexpr auto kNoneText = "nobody by this name";
constexpr int kTickMs = 10;

double cpuMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_WindowFindNotFound(benchmark::State& state) {
    Form1 form;
    form.openBook(bench::benchBook(kCards));
    form.show();
    QApplication::processEvents();
    // Ctrl+F, as its shortcut would run it.
    for (auto* shortcut : form.findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_F)) emit shortcut->activated();
    }
    auto* dialog = form.findChild<FindDialog*>();
    if (!dialog) {
        state.SkipWithError("Ctrl+F opened no Find dialog");
        return;
    }
    dialog->findChild<QLineEdit*>("txtFind")->setText(kNoneText);
    auto* findNext = dialog->findChild<QPushButton*>("cmdFindNext");
    auto* stop = dialog->findChild<QPushButton*>("cmdStop");
    auto* result = dialog->findChild<QLabel*>("lblResult");
    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart() - kTickMs); });
    double searchCpu = 0;
    for (auto _ : state) {
        const double processBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const double windowBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        findNext->click();
        sinceTick.start();
        ticker.start(kTickMs);
        while (stop->isEnabled()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticker.stop();
        searchCpu += (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore) -
                     (cpuMs(CLOCK_THREAD_CPUTIME_ID) - windowBefore);
    }
    if (!result->text().contains(kNoneText)) state.SkipWithError("the search did not end unfound");
    state.counters["search_cpu_ms"] =
        benchmark::Counter(searchCpu, benchmark::Counter::kAvgIterations);
    state.counters["longest_stall_ms"] = static_cast<double>(longestStall);
}

BENCHMARK(BM_WindowFindNotFound)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
