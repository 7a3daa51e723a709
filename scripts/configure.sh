#!/usr/bin/env bash
# Configures a build folder with Ninja: it compiles each target's files as soon as their own inputs are
# ready (the test files beside the back end, the pages' build beside both), where Make first waits for
# every library a target links. A folder configured earlier with another generator is configured afresh.
#   bash scripts/configure.sh BUILD_DIR [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
shift
cache="$build/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
  rm -rf "$cache" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
