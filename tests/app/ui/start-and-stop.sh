#!/usr/bin/env bash
# The program itself: starts with a project named on its command line, shows
# its window, and ends cleanly when the session asks it to (SIGTERM): exit
# code 0 (a leak or a sanitizer report fails it) and the settings written.
# Usage: start-and-stop.sh PROGRAM PROJECT   (under a running X server)
set -euo pipefail
program="$1"
project="$2"
private="$(mktemp -d)"
trap 'rm -rf "$private"' EXIT
export XDG_CONFIG_HOME="$private/config" TMPDIR="$private"
# No network from a test: the settings switch the check at start off.
mkdir -p "$XDG_CONFIG_HOME/Kestrova"
printf '# TALMO Archive Text File\r\n{\r\n  update_check = bool(false)\r\n}' >"$XDG_CONFIG_HOME/Kestrova/settings.dat"
"$program" "$project" >"$private/out.txt" 2>&1 &
pid=$!
log="$private/Kestrova.log"
for _ in $(seq 600); do
  grep -q "Check for new Version" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "MainFrame: initialized sucessfully." "$log" || { cat "$private/out.txt"; echo "window not up"; exit 1; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
cat "$private/out.txt"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
grep -q "Check for new Version: disabled." "$log" || { echo "the update check ran in a test"; exit 1; }
grep -q "ExitInstance finished." "$log" || { echo "no clean exit in the log"; exit 1; }
[ -f "$XDG_CONFIG_HOME/Kestrova/settings.dat" ] || { echo "settings not written at exit"; exit 1; }
[ -f "$XDG_CONFIG_HOME/Kestrova/workspace.ini" ] || { echo "workspace not written at exit"; exit 1; }
echo "started and stopped cleanly"
