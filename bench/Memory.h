#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

namespace bench {

// How much memory something takes: the growth of the process's resident set
// (from /proc/self/statm) and of the bytes taken from the allocator, each at
// its highest sample since the watch started.
class MemoryWatch {
public:
    // Gives the allocator's free memory back to the system first, so that
    // memory reused from earlier benchmarks still shows as growth.
    MemoryWatch();

    // Notes the memory in use now.
    void sample();
    // Sets the counters "rss_growth" and "heap_growth", in bytes.
    void report(benchmark::State& state) const;

private:
    struct Use {
        std::size_t resident = 0;
        std::size_t heap = 0;
    };
    static Use now();

    Use start_;
    Use peak_;
};

}  // namespace bench
