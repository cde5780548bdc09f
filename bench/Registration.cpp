#include "bench/Registration.h"

#include <exception>

namespace bench {

void registerCase(const std::string& name, Case run, const std::filesystem::path& book, bool once,
                  benchmark::TimeUnit unit) {
    auto* benchmark = benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        try {
            run(state, book);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
    });
    benchmark->Unit(unit)->UseRealTime();
    if (once) benchmark->Iterations(1);
}

}  // namespace bench
