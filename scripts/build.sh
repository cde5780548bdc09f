#!/bin/sh
# Installs what is missing, then configures and builds everything in build/.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DCORVELLO_BENCH=ON >/dev/null
cmake --build build
