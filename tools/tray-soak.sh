#!/usr/bin/env bash
# Memory of the XEmbed tray icon over many badge changes: starts Xvfb,
# trayer and the built Ampora on a fake battery, changes the charge N times
# (default 1000) and prints the resident memory before and after.
#   tools/tray-soak.sh [build-dir] [changes]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
changes=${2:-1000}
app="$build/bin/ampora"
[ -x "$app" ] || { echo "no app at $app; build first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 640x200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
  --transparent false --tint 0xdddddd >/dev/null 2>&1 &
pids+=($!)
sleep 1

supply="$work/power_supply"
mkdir -p "$supply/BAT0" "$supply/AC"
write() { printf '%s\n' "$2" >"$supply/$1"; }
write AC/type Mains; write AC/online 0
write BAT0/type Battery; write BAT0/present 1; write BAT0/status Discharging
write BAT0/charge_full 4500000; write BAT0/charge_full_design 5000000
write BAT0/current_now 1200000; write BAT0/voltage_now 11400000
set_level() { write BAT0/capacity "$1"; write BAT0/charge_now "$((45000 * $1))"; }
set_level 57

# No session bus: the tray is the only host, as on a bare window manager.
env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  AMPORA_POWER_SUPPLY_DIR="$supply" QT_QPA_PLATFORM=xcb "$app" >/dev/null 2>&1 &
app_pid=$!
pids+=($app_pid)
sleep 3
rss() { awk '/^VmRSS/ {print $2}' "/proc/$app_pid/status"; }

# A first round fills the caches that any run fills; the soak is measured after it.
for i in $(seq 0 89); do set_level $((10 + i)); sleep 0.25; done
before=$(rss)
for i in $(seq 0 $((changes - 1))); do
  set_level $((10 + i % 90))
  sleep 0.25
done
sleep 1
after=$(rss)
echo "badge changes: $changes"
echo "RSS before: ${before} kB, after: ${after} kB, growth: $((after - before)) kB"
