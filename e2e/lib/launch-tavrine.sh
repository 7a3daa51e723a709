#!/bin/sh
# WebKitWebDriver starts this in place of the program: it records the program's process id and appends
# its standard error to a file that the test reads. exec keeps the process id and the arguments as given.
# A measurement run may ask for the moment of the launch (TAVRINE_E2E_LAUNCHED_AT, nanoseconds).
echo $$ > "$TAVRINE_E2E_PIDFILE"
[ -z "${TAVRINE_E2E_LAUNCHED_AT:-}" ] || date +%s%N > "$TAVRINE_E2E_LAUNCHED_AT"
exec "$TAVRINE_E2E_BINARY" "$@" 2>>"$TAVRINE_E2E_STDERR"
