#!/usr/bin/env bash
# Sets up, builds and opens Tavrine. The program is built in a folder of its own (build-release/), so
# that it and the test build (build/, Debug, with the tests) never rebuild each other.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build-release
bash scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRINE_BUILD_TESTS=OFF -DTAVRINE_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target tavrine
exec "./$build/tavrine" "$@"
