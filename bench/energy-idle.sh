#!/usr/bin/env bash
# What the running app costs the battery while nobody looks at it: wakeups
# (all threads) and opens of power-supply files, on a fake laptop battery.
#
#   bench/energy-idle.sh [--live] [--seconds N] [--display :N] <Ampora>
#
# <Ampora> is the built or installed bin/ampora. The fake folder is mounted
# over /sys/class/power_supply in a private mount namespace (unshare -m, so
# run as root), which puts the app on the path it takes on real hardware:
# udev for plugging, the 15 s re-read for the rest, no inotify on the folder.
#
#   --live      current and voltage change every 2 s, as real hardware's do;
#               the charge stays, so the badge text does not change
#   --energy    a battery that reports energy and power (energy_now,
#               power_now) instead of charge and current; with --live,
#               power_now changes and energy_now steps down every 5 s
#   --seconds   length of each measuring window (default 300); the wakeups
#               are counted in one window (each time a thread went to sleep:
#               its voluntary context switches), the event loops' wakeups
#               and the file opens (strace) in the next, so that tracing
#               does not count as wakeups
#
# Goals: static battery <= 30 opens and <= 6 wakeups a minute; live battery
# <= 12 wakeups a minute. The main window's live graph and details table read
# the current once a second only while the window shows; hidden, the graph
# lives on the 15 s re-read, so the one-second share printed apart should be
# 0 here. Needs Xvfb, openbox, trayer, dbus-run-session and strace.
set -euo pipefail

live=0
energy=0
seconds=300
display=:94
app=
while [ $# -gt 0 ]; do
  case "$1" in
    --live) live=1 ;;
    --energy) energy=1 ;;
    --seconds) seconds=$2; shift ;;
    --display) display=$2; shift ;;
    *) app=$(readlink -f "$1") ;;
  esac
  shift
done
[ -n "$app" ] || { sed -n 2,20p "$0"; exit 2; }
[ "$(id -u)" = 0 ] || { echo "needs root for the private mount namespace" >&2; exit 2; }

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

supply=$work/power_supply
mkdir -p "$supply/BAT0" "$supply/AC"
write() { printf '%s\n' "$3" > "$supply/$1/$2.new" && mv "$supply/$1/$2.new" "$supply/$1/$2"; }
if [ "$energy" = 1 ]; then
  figures="energy_full_design=57000000 energy_full=51300000 energy_now=29241000 power_now=13680000"
else
  figures="charge_full_design=5000000 charge_full=4500000 charge_now=2565000 current_now=1200000"
fi
for pair in type=Battery scope=System present=1 status=Discharging capacity=57 $figures \
  voltage_now=11400000 voltage_min_design=11100000 cycle_count=312 health=Good \
  manufacture_year=2022 manufacture_month=3 manufacture_day=14; do
  write BAT0 "${pair%%=*}" "${pair#*=}"
done
write AC type Mains
write AC online 0
if [ "$live" = 1 ] && [ "$energy" = 1 ]; then
  # Steps of a few mWh: the whole percent, and so the badge, stay.
  ( i=0; while true; do
      write BAT0 power_now $((13000000 + (i % 7) * 310000))
      write BAT0 energy_now $((29241000 - (i % 40) * 4000))
      i=$((i + 1)); sleep 5
    done ) &
elif [ "$live" = 1 ]; then
  ( i=0; while true; do
      write BAT0 current_now $((1100000 + (i % 7) * 37000))
      write BAT0 voltage_now $((11400000 - (i % 5) * 4000))
      i=$((i + 1)); sleep 2
    done ) &
fi

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=$display
openbox >/dev/null 2>&1 &
sleep 0.5

home=$work/home
mkdir -p "$home/.config/Ampora"
printf '[General]\nkUserDefaultsHideAtStartup=true\nBackgroundApp=true\n' > "$home/.config/Ampora/Ampora.conf"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share QT_QPA_PLATFORM=xcb
unset AMPORA_POWER_SUPPLY_DIR
# unshare and sh exec in place: $! ends up as dbus-run-session, the app's parent.
unshare -m -- sh -c 'mount --bind "$1" /sys/class/power_supply && shift && exec dbus-run-session -- "$@"' \
  sh "$supply" sh -c 'trayer --edge bottom >/dev/null 2>&1 & sleep 1; exec "$0"' "$app" >/dev/null 2>&1 &
runner=$!
pid=
for _ in $(seq 50); do
  pid=$(pgrep -P "$runner" -f -x "$app" || true)
  [ -n "$pid" ] && break
  sleep 0.2
done
[ -n "$pid" ] || { echo "$app did not start" >&2; exit 1; }
sleep 15 # settle: first reading, the status item, the first snapshot

# tid name switches, one line a thread
switches() {
  for task in /proc/"$pid"/task/*; do
    awk -v tid="${task##*/}" -v name="$(tr ' ' _ < "$task/comm")" \
      '/^voluntary_ctxt_switches/ { n += $2 } END { print tid, name, n }' "$task/status" 2>/dev/null || true
  done
}
switches > "$work/before"
sleep "$seconds"
switches > "$work/after"
minutes=$(awk -v s="$seconds" 'BEGIN { print s / 60 }')

echo "$( [ "$live" = 1 ] && echo live || echo static ) $( [ "$energy" = 1 ] && echo energy || echo charge ) battery, ${seconds} s windows, $app"
echo "wakeups (voluntary context switches) a minute, by thread:"
awk -v m="$minutes" 'NR == FNR { before[$1] = $3; next }
  { d = $3 - before[$1]; total += d; if (d > 0) printf "  %-8s %-20s %7.1f\n", $1, $2, d / m }
  END { printf "  all threads                   %7.1f\n", total / m }' "$work/before" "$work/after"

timeout "$seconds" strace -f -qq -e trace=openat,open,poll,ppoll -p "$pid" -o "$work/trace" 2>/dev/null || true
# The event loops' wakeups: a poll or ppoll that returned. The main window's
# live graph reads the current alone once a second; the re-read reads it
# together with the status.
echo "event-loop wakeups a minute (polls that slept and returned), by thread:"
awk -v m="$minutes" -v pid="$pid" '
  function sleeps(line) { return line !~ /, 0\)/ && line !~ /, 0 <unfinished/ }
  $2 ~ /^p?poll\(/ { if ($0 ~ /unfinished/) pending[$1] = sleeps($0); else if (sleeps($0)) n[$1]++; next }
  $2 == "<..." && $3 ~ /^p?poll$/ { if (pending[$1]) n[$1]++ }
  END {
    for (t in n) {
      name = "?"; file = "/proc/" pid "/task/" t "/comm"
      if ((getline name < file) <= 0) name = "?"
      printf "  %-8s %-20s %7.1f\n", t, name, n[t] / m; total += n[t]
    }
    printf "  all threads                   %7.1f\n", total / m
  }' "$work/trace"
current=$(grep -c 'BAT0/\(current\|power\)_now"' "$work/trace" || true)
status=$(grep -c 'BAT0/status"' "$work/trace" || true)
awk -v m="$minutes" -v c="$current" -v s="$status" \
  'BEGIN { printf "  of which the live graph'"'"'s one-second sampling: %.1f\n", (c - s) / m }'
echo "power_supply files opened a minute:"
grep -o '"/sys/class/power_supply[^"]*"' "$work/trace" | sort | uniq -c | sort -rn |
  awk -v m="$minutes" -v c="$current" -v s="$status" '{ printf "  %6.1f %s\n", $1 / m, $2; total += $1 }
    END { printf "  %6.1f all\n  %6.1f without the live graph'"'"'s sampling\n", total / m, (total - c + s) / m }'
echo "other files opened a minute:"
grep -v '/sys/class/power_supply' "$work/trace" | grep -E 'open(at)?\(' | grep -o '"[^"]*"' | sort | uniq -c | sort -rn | head -5 |
  awk -v m="$minutes" '{ printf "  %6.1f %s\n", $1 / m, $2 }'
kill "$pid" 2>/dev/null || true
