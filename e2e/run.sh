#!/bin/bash
# End-to-end tests of the real program: a virtual X server, WebKitWebDriver, node's test runner.
#   e2e/run.sh [test files...]      (default: every *.test.mjs in e2e/)
# TAVRINE_BINARY names the program (default build/tavrine, built with its pages);
# E2E_CONCURRENCY sets how many test files run at once (default 1: programs started side by side on one virtual display drop their driver connections now and then);
# E2E_TIME_LIMIT bounds the whole run in seconds (default 2400): past it every process of the run is ended and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."

export TAVRINE_BINARY="${TAVRINE_BINARY:-$PWD/build/tavrine}"
if [ ! -x "$TAVRINE_BINARY" ]; then
  echo "e2e: $TAVRINE_BINARY is missing; build it with: cmake --build build -j8" >&2
  exit 1
fi
for tool in WebKitWebDriver xvfb-run node timeout; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed" >&2; exit 1; }
done

rm -rf e2e/artifacts
mkdir -p e2e/artifacts
if [ "$#" -eq 0 ]; then set -- e2e/; fi
limit="${E2E_TIME_LIMIT:-2400}"
# 1920 x 1080 leaves room to centre the 1280 x 840 window. timeout runs the whole run as a process group of
# its own and signals all of it at the limit (SIGTERM, then SIGKILL 30 s later); each test process ends the
# drivers and programs it started (they run in groups of their own) when it receives the signal.
status=0
timeout --kill-after=30 "$limit" \
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  node --test --test-concurrency="${E2E_CONCURRENCY:-1}" "$@" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "e2e: the run took longer than ${limit} s and was ended" >&2
fi
exit "$status"
