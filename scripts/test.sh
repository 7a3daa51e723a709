#!/usr/bin/env bash
# Sets up, builds and runs every test: the pages (Vitest) and their types (tsc, tests included) beside
# the build, then C++ (CTest) beside end to end (the real program, each test file on a virtual display of
# its own, several files at once), and a short benchmark run on a small generated file. Exits non-zero
# when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

build=build
cores="$(nproc)"
half=$(( cores / 2 > 1 ? cores / 2 : 1 ))
# Debug, so that the program's checks assert, but compiled in batches of sources (a unity build) and with
# line tables only for debug information (-g1): about a quarter of the processor time of a file-by-file -g
# build, and backtraces still name functions and lines. A Debug build configured by hand keeps -g and
# compiles file by file.
bash scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVRINE_UNITY_BUILD=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 || exit 1

status=0
step() {
  local title="$1"
  echo
  echo "==== $title"
  shift
  "$@" || { echo "==== FAILED: $title"; status=1; }
}
# The output of a step that ran in the background, and its exit status.
shown() {
  cat "$1"
  return "$2"
}
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# The page tests and the pages' type check need nothing built, so they run beside the build: its
# stretches on one processor (the pages' own build, the links) then leave the others working. Vitest runs
# the tests without checking their types, and the build checks them only when a page changes.
npm --prefix frontend test --silent -- --maxWorkers="$half" >"$logs/pages" 2>&1 &
pages=$!
npx --prefix frontend tsc --noEmit -p frontend/tsconfig.json >"$logs/types" 2>&1 &
types=$!
if ! cmake --build "$build" -j"$cores"; then
  wait "$pages" "$types"
  exit 1
fi

# The C++ tests beside the end-to-end tests, which mostly wait on the programs they drive; each one's
# output is shown in turn once all are done. The C++ tests take every processor at a lower priority:
# they fill what the programs leave idle, all of it once the end-to-end tests are done, and never
# delay a program's answer, which is what the end-to-end run's length is made of.
nice -n 10 ctest --test-dir "$build" --output-on-failure -j"$cores" >"$logs/cpp" 2>&1 &
cpp=$!
e2e_status=0
if [ -x e2e/run.sh ]; then
  e2e/run.sh >"$logs/e2e" 2>&1 || e2e_status=$?
fi
wait "$cpp"; cpp_status=$?
wait "$pages"; pages_status=$?
wait "$types"; types_status=$?
step "C++ tests" shown "$logs/cpp" "$cpp_status"
step "Page tests" shown "$logs/pages" "$pages_status"
step "Page types" shown "$logs/types" "$types_status"
if [ -x e2e/run.sh ]; then
  step "End-to-end tests" shown "$logs/e2e" "$e2e_status"
fi
if [ -x "$build/bench/tavrine_bench" ]; then
  step "Benchmark (small file)" env TAVRINE_BENCH_SMALL=1 "$build/bench/tavrine_bench" --benchmark_min_time=0.01
fi

echo
if [ $status -eq 0 ]; then echo "==== all test suites passed"; else echo "==== some test suites failed"; fi
exit $status
