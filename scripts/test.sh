#!/bin/sh
# Builds everything, then runs every test; then does both again with the
# sanitizers. Fails when any test fails or a sanitizer reports.
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/test-sanitizers.sh
