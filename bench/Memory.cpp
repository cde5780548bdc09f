/*
 * Records resident memory and allocator bytes when a MemoryWatch is built and again at each
 * sample, keeping the highest of each. Reporting turns the peaks into counters measured from the
 * start.
 */
#include "bench/Memory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace bench {

MemoryWatch::MemoryWatch() {
    malloc_trim(0);
    start_ = now();
    peak_ = start_;
}

MemoryWatch::Use MemoryWatch::now() {
    std::size_t size = 0;
    std::size_t residentPages = 0;
    // The first two statm fields are the total size and the resident set, both in pages. The page
    // size converts them to bytes.
    std::ifstream("/proc/self/statm") >> size >> residentPages;
    const auto heap = mallinfo2();
    // Heap use is the allocator's bytes in use in its arenas plus those held in blocks taken by
    // mmap.
    return {residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)),
            heap.uordblks + heap.hblkhd};
}

void MemoryWatch::sample() {
    const Use use = now();
    peak_.resident = std::max(peak_.resident, use.resident);
    peak_.heap = std::max(peak_.heap, use.heap);
}

void MemoryWatch::report(benchmark::State& state) const {
    const auto growth = [](std::size_t peak, std::size_t start) {
        // peak_ begins at start_ and only ever rises, so peak minus start cannot wrap around.
        return benchmark::Counter(static_cast<double>(peak - start), benchmark::Counter::kDefaults,
                                  benchmark::Counter::kIs1024);
    };
    state.counters["rss_growth"] = growth(peak_.resident, start_.resident);
    state.counters["heap_growth"] = growth(peak_.heap, start_.heap);
}

}  // namespace bench
