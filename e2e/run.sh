#!/bin/bash
# End-to-end tests of the real program: WebKitWebDriver and node's test runner, each test file with a
# virtual X server and a session bus of its own (e2e/lib/app.mjs starts them), so that files run side by side.
#   e2e/run.sh [test files...]      (default: every *.test.mjs in e2e/)
# TAVRINE_BINARY names the program (default build/tavrine, built with its pages);
# E2E_CONCURRENCY sets how many test files run at once (default: as many as there are processors, at least two);
# E2E_TIME_LIMIT bounds the whole run in seconds (default 2400): past it every process of the run is ended and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."

export TAVRINE_BINARY="${TAVRINE_BINARY:-$PWD/build/tavrine}"
if [ ! -x "$TAVRINE_BINARY" ]; then
  echo "e2e: $TAVRINE_BINARY is missing; build it with: cmake --build build -j8" >&2
  exit 1
fi
for tool in WebKitWebDriver Xvfb dbus-daemon setpriv node timeout; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed" >&2; exit 1; }
done

rm -rf e2e/artifacts
mkdir -p e2e/artifacts
# Every file, the longest first: files start in this order as places free up, so that a long one does
# not start last and keep the run waiting on its own.
if [ "$#" -eq 0 ]; then
  longest=(window-sizes-dark-small window-sizes-light-small window-sizes-dark-large window-sizes-light-large
    lock-and-focus dialogs-keyboard harness startup-repeat book-ledgers pin csv-round-trip investments-reports
    large-replies debts-goals accounts maintenance-lists)
  files=()
  for name in "${longest[@]}"; do
    [ -f "e2e/$name.test.mjs" ] && files+=("e2e/$name.test.mjs")
  done
  for file in e2e/*.test.mjs; do
    case " ${files[*]} " in *" $file "*) ;; *) files+=("$file") ;; esac
  done
  set -- "${files[@]}"
fi
limit="${E2E_TIME_LIMIT:-2400}"
cores="$(nproc)"
# One file a processor, at least two: a file spends most of its time waiting on its program's answers
# (about a third of a processor each), so a busy 8-processor machine keeps eight going without slowing
# them much. On two processors, already busy with the C++ tests beside, a third file gained little and
# made a two-second bound fail.
concurrency="${E2E_CONCURRENCY:-$(( cores > 2 ? cores : 2 ))}"
# The test files start displays of their own: none is taken from the caller's session.
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS
# timeout runs the whole run as a process group of its own and signals all of it at the limit (SIGTERM,
# then SIGKILL 30 s later); each test process ends the drivers, programs and displays it started when
# it receives the signal (and its displays end with it in any case).
status=0
timeout --kill-after=30 "$limit" node --test --test-force-exit --test-concurrency="$concurrency" "$@" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "e2e: the run took longer than ${limit} s and was ended" >&2
fi
exit "$status"
