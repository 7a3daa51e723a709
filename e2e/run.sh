#!/bin/bash
# End-to-end tests of the real program: a virtual X server, WebKitWebDriver, node's test runner.
#   e2e/run.sh [test files...]      (default: every *.test.mjs in e2e/)
# TAVRINE_BINARY names the program (default build/tavrine, built with its pages);
# E2E_CONCURRENCY sets how many test files run at once (default 1: programs started side by side on one virtual display drop their driver connections now and then).
set -euo pipefail
cd "$(dirname "$0")/.."

export TAVRINE_BINARY="${TAVRINE_BINARY:-$PWD/build/tavrine}"
if [ ! -x "$TAVRINE_BINARY" ]; then
  echo "e2e: $TAVRINE_BINARY is missing; build it with: cmake --build build -j8" >&2
  exit 1
fi
for tool in WebKitWebDriver xvfb-run node; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed" >&2; exit 1; }
done

rm -rf e2e/artifacts
mkdir -p e2e/artifacts
if [ "$#" -eq 0 ]; then set -- e2e/; fi
# 1920 x 1080 leaves room to centre the 1280 x 840 window.
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  node --test --test-concurrency="${E2E_CONCURRENCY:-1}" "$@"
