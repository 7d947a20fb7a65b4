#!/usr/bin/env bash
# WithPrivateDisplay.sh WIDTHxHEIGHTxDEPTH PROGRAM [ARGUMENTS…]
# Runs the program on an Xvfb display of its own. Xvfb picks a free display
# number itself and tells it (-displayfd), so that test programs run side by
# side never share a display, as they can with a number guessed beforehand.
set -euo pipefail
screen=$1
shift
number_file=$(mktemp)
trap 'rm -f "$number_file"; [ -n "${server:-}" ] && kill "$server" 2>/dev/null; wait 2>/dev/null || true' EXIT
exec 3>"$number_file"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 600); do
  [ -s "$number_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$number_file" ] || { echo "Xvfb named no display" >&2; exit 1; }
DISPLAY=":$(head -n1 "$number_file")" "$@"
