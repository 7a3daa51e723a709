#!/bin/bash
# Runs the random walk over the features for as many seeds and steps as asked, on the Debug build in
# build/ (built here first when the test program is missing).
#
#   WALK_SEEDS=1-500 WALK_STEPS=1000 bash scripts/walk.sh   seeds 1 to 500, 1000 steps each
#   WALK_SEEDS=200 bash scripts/walk.sh                     seeds 1 to 200, 250 steps each
#   WALK_SEQUENCE='account:1:2:0:3 bill:...' bash scripts/walk.sh   replays one printed sequence
#   WALK_KNOWN=1 bash scripts/walk.sh                       replays the known disagreements
#   WALK_VERBOSE=1 ...                                      prints every command and its answer
set -euo pipefail
cd "$(dirname "$0")/.."
tests=build/tests/tavrine_tests
if [ ! -x "$tests" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build -j"$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))" --target tavrine_tests
fi
filter=Walk.FromEnvironment
if [ -n "${WALK_KNOWN:-}" ] && [ -z "${WALK_SEEDS:-}" ] && [ -z "${WALK_SEQUENCE:-}" ]; then
  filter=Walk.KnownDisagreements
elif [ -n "${WALK_KNOWN:-}" ]; then
  filter=Walk.FromEnvironment:Walk.KnownDisagreements
fi
if [ -z "${WALK_SEEDS:-}" ] && [ -z "${WALK_SEQUENCE:-}" ] && [ -z "${WALK_KNOWN:-}" ]; then
  export WALK_SEEDS=1-100
fi
TZ=UTC exec "$tests" --gtest_filter="$filter"
