#!/bin/sh
# Builds everything, then runs every test; fails when any test fails.
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure
