#!/bin/sh
# Builds everything again in build-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer (without the benchmarks, which are not tests),
# then runs every test there, the replay of the fuzz corpus included. Any
# sanitizer report fails the test that caused it.
set -eu
cd "$(dirname "$0")/.."
# -O1 with line tables only: quicker to build than the usual -O2 -g, and
# still enough for the sanitizers' reports to name files and lines.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DCORVELLO_BENCH=OFF -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1" \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    >/dev/null
cmake --build build-asan
ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1" \
LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
