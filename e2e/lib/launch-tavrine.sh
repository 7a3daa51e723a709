#!/bin/sh
# WebKitWebDriver starts this in place of the program: it records the program's process id and appends
# its standard error to a file that the test reads. exec keeps the process id and the arguments as given.
echo $$ > "$TAVRINE_E2E_PIDFILE"
exec "$TAVRINE_E2E_BINARY" "$@" 2>>"$TAVRINE_E2E_STDERR"
