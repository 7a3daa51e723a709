#!/usr/bin/env bash
# Sets up, builds and runs every test: C++ (CTest), pages (Vitest), end to end (the real program under Xvfb),
# and a short benchmark run on a small generated file. Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null || exit 1
cmake --build "$build" -j"$(nproc)" || exit 1

status=0
step() {
  echo
  echo "==== $1"
  shift
  "$@" || { echo "==== FAILED: $*"; status=1; }
}

step "C++ tests" ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
step "Page tests" npm --prefix frontend test --silent
if [ -x e2e/run.sh ]; then
  step "End-to-end tests" e2e/run.sh
fi
if [ -x "$build/bench/tavrine_bench" ]; then
  step "Benchmark (small file)" env TAVRINE_BENCH_SMALL=1 "$build/bench/tavrine_bench" --benchmark_min_time=0.01
fi

echo
if [ $status -eq 0 ]; then echo "==== all test suites passed"; else echo "==== some test suites failed"; fi
exit $status
