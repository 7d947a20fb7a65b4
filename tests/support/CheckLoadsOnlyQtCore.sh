#!/usr/bin/env bash
# CheckLoadsOnlyQtCore.sh <libQt6Core> <program…>
# Fails when a program loads a library that Qt Core itself does not (by
# ldd), or names one of its own beyond Qt Core and the C and C++ runtimes
# (by its dynamic section): `ampora`, which status bars start every few
# seconds, is to cost what an empty Qt Core program costs. Qt Core brings
# ICU along; the program must not reach for it (or for SQLite, or the
# property-list reader) itself.
set -uo pipefail
qtcore=$1
shift
if [ "$#" -eq 0 ]; then
  echo "no programs to check" >&2
  exit 1
fi
names() { awk '/=>/ {print $1} !/=>/ {print $1}' | sed 's/[[:space:]]*$//' | sort -u; }
soname=$(readelf -d "$qtcore" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if ! floor=$( { echo "$soname"; ldd "$qtcore"; } | names); then
  echo "cannot list the libraries of $qtcore" >&2
  exit 1
fi
allowed_own='^(libQt6Core\.so\.6|libstdc\+\+\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libc\.so\.6|ld-linux-x86-64\.so\.2)$'
# A sanitizer build brings its runtimes along.
sanitizers='^lib(asan|ubsan|lsan|tsan)\.so'
failed=0
for program in "$@"; do
  if ! loaded=$(ldd "$program" | names); then
    echo "cannot list the libraries of $program" >&2
    failed=1
    continue
  fi
  extra=$(comm -13 <(echo "$floor") <(echo "$loaded") | grep -Ev "$sanitizers")
  own=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -Ev "$allowed_own" | grep -Ev "$sanitizers")
  if [ -n "$extra" ] || [ -n "$own" ]; then
    [ -n "$extra" ] && echo "$(basename "$program") loads what Qt Core does not:" $extra >&2
    [ -n "$own" ] && echo "$(basename "$program") needs for itself:" $own >&2
    failed=1
  else
    echo "$(basename "$program"): Qt Core and nothing more ($(echo "$loaded" | wc -l) libraries)"
  fi
done
exit "$failed"
