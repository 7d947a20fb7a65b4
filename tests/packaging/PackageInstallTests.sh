#!/usr/bin/env bash
# Installs the built Debian package on this machine, runs it, removes it and
# checks that nothing of it is left. Changes the machine, so it runs only
# when asked: AMPORA_TEST_PACKAGE=1 (after tools/package.sh), as root.
set -uo pipefail
source=$1
if [ "${AMPORA_TEST_PACKAGE:-0}" != "1" ]; then
  # Opt-in even where AMPORA_REQUIRE_TEST_TOOLS=1: no missing tool, but rights
  # over the machine's packages that a test run must not take for granted.
  echo "skipped: opt-in, it installs and removes a system package as root;" \
    "set AMPORA_TEST_PACKAGE=1 to install the package built by tools/package.sh"
  exit 77
fi
deb=$(ls -t "$source"/build/package/ampora_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package; run tools/package.sh first"; exit 1; }
if dpkg-query -W ampora >/dev/null 2>&1; then
  echo "FAIL: ampora is already installed here; this test would remove it"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"; dpkg -r ampora >/dev/null 2>&1' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dpkg -i "$deb" || { echo "FAIL: dpkg -i"; exit 1; }
dpkg -L ampora | sort >"$work/files"
supply=$work/power_supply
mkdir -p "$supply/BAT0"
printf 'Battery\n' >"$supply/BAT0/type"; printf '1\n' >"$supply/BAT0/present"; printf '42\n' >"$supply/BAT0/capacity"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data AMPORA_POWER_SUPPLY_DIR=$supply
unset AMPORA_RESOURCES_DIR
ampora --version | grep -q '^Ampora ' || fail "ampora --version"
ampora --status | grep -q '^Charge  *42%' || fail "ampora --status"
ampora --status --json | grep -q '"chargeLevel": 0.42' || fail "ampora --status --json"
[ -x /usr/libexec/ampora/ampora-helper ] || fail "the login helper in libexec/ampora"
[ -x /usr/libexec/ampora/ampora-app ] || fail "the app in libexec/ampora"
[ -x /usr/libexec/ampora/ampora-charge-limit ] || fail "the charge limit helper in libexec/ampora"
# polkit knows the action once it is installed (where polkitd answers at all).
if pkaction --action-id org.freedesktop.policykit.exec >/dev/null 2>&1; then
  pkaction --action-id org.ampora.Ampora.set-charge-limit --verbose | grep -q 'implicit active: *yes' \
    || fail "pkaction does not know org.ampora.Ampora.set-charge-limit"
fi
grep -q -e '/Contents\(/\|$\)' -e '/MacOS\(/\|$\)' "$work/files" && fail "a file named Contents or MacOS"

dpkg -r ampora || fail "dpkg -r"
dpkg --purge ampora >/dev/null 2>&1
left=0
while read -r path; do
  # Folders the system shares (/usr/bin, the icon theme) stay.
  if [ -e "$path" ] && [ ! -d "$path" ]; then echo "left behind: $path"; left=1; fi
done <"$work/files"
for folder in /usr/libexec/ampora /usr/share/ampora /usr/share/doc/ampora; do
  [ -e "$folder" ] && { echo "left behind: $folder"; left=1; }
done
[ "$left" -eq 0 ] || fail "removing the package leaves files"
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
