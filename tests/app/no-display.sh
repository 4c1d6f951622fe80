#!/usr/bin/env bash
# Starts the program with no display at all: it must say so in Russian and end
# with its own exit code, never abort in the toolkit.
# Usage: no-display.sh PATH_TO_ZULAN_STAT
set -uo pipefail
err=$(mktemp)
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>"$err" >/dev/null
code=$?
[[ $code -eq 2 ]] || { echo "exit code $code, expected 2" >&2; cat "$err" >&2; exit 1; }
grep -q "нет графического сеанса" "$err" || { echo "no Russian message:" >&2; cat "$err" >&2; exit 1; }
grep -q "xvfb-run scripts/start" "$err" || { echo "the message does not say how to run without a screen" >&2; exit 1; }
if grep -qi "reinstalling" "$err"; then echo "the toolkit's abort text came through" >&2; exit 1; fi
echo "no display: message and exit code 2"
