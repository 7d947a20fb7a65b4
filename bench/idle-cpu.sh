#!/usr/bin/env bash
# Idle CPU of Ampora on a fake battery whose current changes every second,
# under a private X server with a window manager and a tray, and a private
# session bus; a returning user, so no welcome window.
#
#   bench/idle-cpu.sh [--shown | --shown-then-hidden] [--steady] [--seconds N]
#                     [--rounds N] [--display :N] <Ampora> [<Ampora> …]
#
# Ampora watches the power_supply folder's files. The kernel never reports
# its own changes of sysfs values to such watches, but this folder's writer
# does: every write of the wandering current costs a full re-read here that
# a laptop never makes. --steady leaves the current alone, which is what a
# real battery looks like to the watch.
#
# The main window stays hidden from the start, unless --shown (it stays
# open) or --shown-then-hidden (it opens at start and is closed with Esc
# before measuring). Each round runs every given binary once, one after the
# other (interleaved, so a busy machine weighs on each the same), and prints
# the CPU time each used after a 10 s warm-up, as a percentage of one core.
# Needs Xvfb, openbox, dbus-run-session; trayer and xdotool where used.
set -euo pipefail

mode=hidden
steady=0
seconds=60
rounds=3
display=:97
apps=()
while [ $# -gt 0 ]; do
  case "$1" in
    --shown) mode=shown ;;
    --shown-then-hidden) mode=shown-then-hidden ;;
    --steady) steady=1 ;;
    --seconds) seconds=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --display) display=$2; shift ;;
    *) apps+=("$(readlink -f "$1")") ;;
  esac
  shift
done
[ ${#apps[@]} -gt 0 ] || { sed -n 2,20p "$0"; exit 2; }

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

supply=$work/power_supply
mkdir -p "$supply/BAT0" "$supply/AC"
write() { printf '%s\n' "$3" > "$supply/$1/$2"; }
for pair in type=Battery scope=System present=1 status=Discharging capacity=57 \
  charge_full_design=5000000 charge_full=4500000 charge_now=2565000 current_now=1200000 \
  voltage_now=11400000 voltage_min_design=11100000 cycle_count=312 health=Good; do
  write BAT0 "${pair%%=*}" "${pair#*=}"
done
write AC type Mains
write AC online 0
# The current wanders as a real battery's does.
if [ "$steady" = 0 ]; then
  ( i=0; while true; do write BAT0 current_now $((1100000 + (i % 9) * 50000)); i=$((i + 1)); sleep 1; done ) &
fi

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=$display
openbox >/dev/null 2>&1 &
# A system tray, as the icon lives in one.
if command -v trayer >/dev/null; then
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 &
fi

# Nanoseconds on a CPU, all threads together (finer than the clock ticks
# of /proc/<pid>/stat, which an idle process hardly moves).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }

# Mapped windows of the process larger than a tray icon.
main_windows_mapped() {
  local count=0 id
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" -gt 64 ] && count=$((count + 1))
  done
  echo $count
}

run_one() {
  local app=$1 home=$work/home
  rm -rf "$home"
  mkdir -p "$home/.config/Ampora"
  {
    echo "[General]"
    [ "$mode" = hidden ] && echo "kUserDefaultsHideAtStartup=true" || echo "kUserDefaultsHideAtStartup=false"
    echo "BackgroundApp=true"
    echo "WelcomeWindowShown=true"
  } > "$home/.config/Ampora/Ampora.conf"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    AMPORA_POWER_SUPPLY_DIR=$supply QT_QPA_PLATFORM=xcb \
    dbus-run-session -- "$app" >/dev/null 2>&1 &
  local runner=$!
  sleep 10
  local pid
  pid=$(pgrep -n -f "^$app\$" || true)
  [ -n "$pid" ] || { echo "$app did not start" >&2; kill $runner; return; }
  local visible
  visible=$(main_windows_mapped "$pid")
  if [ "$mode" = shown-then-hidden ]; then
    # The docked window hides on Esc, as a user closes it.
    xdotool key --clearmodifiers Escape
    sleep 2
    visible=$(main_windows_mapped "$pid")
  fi
  if { [ "$mode" = shown ] && [ "$visible" = 0 ]; } || { [ "$mode" != shown ] && [ "$visible" != 0 ]; }; then
    echo "$app: the main window is not as asked ($mode, $visible windows mapped)" >&2
  fi
  local before after
  before=$(cpu_ns "$pid")
  sleep "$seconds"
  after=$(cpu_ns "$pid")
  kill "$pid" 2>/dev/null || true
  wait $runner 2>/dev/null || true
  awk -v t=$((after - before)) -v s="$seconds" -v a="$app" \
    'BEGIN { printf "%-60s %7.4f %% of a core (%.1f ms in %d s)\n", a, 100 * t / 1e9 / s, t / 1e6, s }'
}

for round in $(seq "$rounds"); do
  echo "round $round"
  for app in "${apps[@]}"; do run_one "$app"; done
done
