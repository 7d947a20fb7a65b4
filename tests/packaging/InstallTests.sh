#!/usr/bin/env bash
# What an installed Ampora brings, checked on `cmake --install` into a
# private folder: the metainfo and the desktop entry pass their validators,
# the tree has every file a desktop and a shell look for in the Linux
# layout (bin/ampora, the programs in libexec/ampora, the resources in
# share/ampora), the tree still works when moved, and the bash completion
# completes.
#   InstallTests.sh <build folder> <source folder>
set -uo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

check "appstreamcli validate" appstreamcli validate --no-net "$build/org.ampora.Ampora.metainfo.xml"
check "desktop-file-validate" desktop-file-validate "$source/Resources/org.ampora.Ampora.desktop"

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
for file in \
    usr/bin/ampora \
    usr/libexec/ampora/ampora-app \
    usr/libexec/ampora/ampora-commands \
    usr/libexec/ampora/ampora-helper \
    usr/share/ampora/icon-statusitem.svg \
    usr/share/ampora/Sounds/Submarine.oga \
    usr/share/doc/ampora/UserGuide.html \
    usr/share/applications/org.ampora.Ampora.desktop \
    usr/share/metainfo/org.ampora.Ampora.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.ampora.Ampora.svg \
    usr/share/bash-completion/completions/ampora \
    usr/share/man/man1/ampora.1 \
    usr/lib/systemd/system/ampora-metrics.service \
    usr/lib/systemd/system/ampora-metrics.timer; do
  check "installs $file" test -e "$root/$file"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/org.ampora.Ampora.png
  check "icon ${size}x${size}" bash -c "file -b '$png' 2>/dev/null | grep -q '$size x $size' || python3 -c \"import struct,sys; d=open('$png','rb').read(24); sys.exit(0 if struct.unpack('>II', d[16:24]) == ($size, $size) else 1)\""
done
check "ampora is the program itself, not a link" test ! -L "$root/usr/bin/ampora"
check "nothing is named Contents or MacOS" test -z "$(find "$root" \( -name Contents -o -name MacOS \) -print)"
# Only systemd's own folder for units lives under lib.
check "nothing architecture-independent under lib" \
  test -z "$(find "$root/usr/lib" -type f ! -path "$root/usr/lib/systemd/system/*" -print 2>/dev/null)"

supply=$work/power_supply
mkdir -p "$supply/BAT0" "$supply/AC"
printf 'Battery\n' >"$supply/BAT0/type"; printf '1\n' >"$supply/BAT0/present"
printf 'Discharging\n' >"$supply/BAT0/status"; printf '57\n' >"$supply/BAT0/capacity"
printf 'Mains\n' >"$supply/AC/type"; printf '0\n' >"$supply/AC/online"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data AMPORA_POWER_SUPPLY_DIR=$supply
unset AMPORA_RESOURCES_DIR
version=$("$root/usr/bin/ampora" --version)
check "ampora --version" test "$version" = "Ampora $(sed -n 's/^project(Ampora VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"
status=$("$root/usr/bin/ampora" --status --json)
check "ampora --status --json" grep -q '"chargeLevel": 0.57' <<<"$status"
# Starting the app hands over to libexec/ampora/ampora-app: with a platform
# plugin that does not exist it is Qt inside the app that complains.
handover=$(QT_QPA_PLATFORM=no-such-platform "$root/usr/bin/ampora" 2>&1)
check "ampora hands the start to the installed app" grep -q 'no-such-platform' <<<"$handover"

# The tree moved as a whole (the original gone) still finds its parts.
moved=$work/opt/ampora
mkdir -p "$work/opt"
mv "$root/usr" "$moved"
check "a moved tree answers --status" grep -q '"chargeLevel": 0.57' <<<"$("$moved/bin/ampora" --status --json)"
handover=$(QT_QPA_PLATFORM=no-such-platform "$moved/bin/ampora" 2>&1)
check "a moved tree hands the start to its own app" grep -q 'no-such-platform' <<<"$handover"

complete() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _ampora; echo "${COMPREPLY[*]}"' \
    _ "$moved/share/bash-completion/completions/ampora" "$@"
}
check "completes --hi" test "$(complete ampora --hi)" = "--history"
check "completes the history kinds" test "$(complete ampora --history '')" = "day week month year charge"
check "completes after --status" test "$(complete ampora --status --)" = "--waybar --follow --json --verbose"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
