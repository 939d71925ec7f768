#!/usr/bin/env bash
# Runs a test command; when it fails only because LeakSanitizer's own
# stop-the-world thread crashed at exit ("Tracer caught signal ..."), runs it
# once more. That crash is the sanitizer's, not the program's: it hits now and
# then while the process ends with threads of the toolkit or the GL driver
# still winding down, and it means the leak check did not run at all. The
# second run checks for leaks again; any other failure is reported as it is.
# Usage: rerun-after-lsan-crash.sh COMMAND [ARG...]
set -uo pipefail
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

run_once() {
  "$@" 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}

tracer_crashed() {
  grep -q "Tracer caught signal" "$log" &&
    grep -q "LeakSanitizer has encountered a fatal error" "$log"
}

run_once "$@"
status=$?
if [ "$status" -ne 0 ] && tracer_crashed; then
  echo "LeakSanitizer's tracer crashed at exit (no leak check ran): running once more."
  run_once "$@"
  status=$?
fi
exit "$status"
