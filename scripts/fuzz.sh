#!/bin/sh
# Fuzzes the store for a bounded time: builds fuzz_book with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, and runs it
# on one core, seeded with tests/fuzz-corpus, for SECONDS (default 600).
# Inputs that crash land in build-fuzz/findings/; the inputs the fuzzer grows
# stay in build-fuzz/corpus/ for the next run.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-600}"
scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCORVELLO_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
    >/dev/null
cmake --build build-fuzz --target fuzz_book
mkdir -p build-fuzz/corpus build-fuzz/findings
exec build-fuzz/fuzz/fuzz_book -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus tests/fuzz-corpus
