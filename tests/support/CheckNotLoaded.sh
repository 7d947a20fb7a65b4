#!/usr/bin/env bash
# CheckNotLoaded.sh <library> <program…>
# Fails when one of the programs loads the library (by ldd): the platform,
# kit and model test programs show this way that their code runs without
# widgets, most of them without any GUI library at all.
set -uo pipefail
library=$1
shift
if [ "$#" -eq 0 ]; then
  echo "no programs to check for $library" >&2
  exit 1
fi
failed=0
for program in "$@"; do
  if ! loaded=$(ldd "$program"); then
    echo "cannot list the libraries of $program" >&2
    failed=1
  elif grep -q "$library" <<<"$loaded"; then
    echo "$(basename "$program") loads $library:" >&2
    grep "$library" <<<"$loaded" >&2
    failed=1
  else
    echo "$(basename "$program"): no $library"
  fi
done
exit "$failed"
