#!/usr/bin/env bash
# What the running app costs the battery while nobody looks at it: wakeups
# (all threads) and opens of power-supply files, on a fake laptop battery.
#
#   bench/energy-idle.sh [--live] [--energy] [--shown] [--host trayer|xfce]
#                        [--callgrind] [--seconds N] [--display :N] <Ampora>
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
#   --shown     the main window open (docked under the icon) instead of hidden
#   --host      the panel that hosts the icon: trayer (XEmbed, the default) or
#               xfce (xfce4-panel's tray, a StatusNotifierItem host); the
#               host's own wakeups are counted too: what the app costs it
#   --callgrind the app runs under valgrind's callgrind; prints the
#               instructions it ran in the first window (slow: use it for
#               instruction counts only, not for wakeups)
#   --seconds   length of each measuring window (default 300); the wakeups
#               are counted in one window (each time a thread went to sleep:
#               its voluntary context switches), the event loops' wakeups
#               and the file opens (strace) in the next, so that tracing
#               does not count as wakeups; the disk writes (the kernel's
#               write_bytes) over the first window too
#
# Goals: hidden, static battery <= 30 opens and <= 6 wakeups a minute; live
# battery <= 12 wakeups a minute (the tray host <= 15); shown <= 200 wakeups
# a minute; disk writes <= 8 KB a minute (over a window of 30 minutes or
# more: the store syncs its file every 30 snapshots). The main window's live
# graph and details table read the current once a second only while the
# window shows; hidden, the graph lives on the 15 s re-read. Needs Xvfb,
# openbox, trayer or xfce4-panel, dbus-run-session and strace; valgrind for
# --callgrind.
set -euo pipefail

live=0
energy=0
shown=0
host=trayer
callgrind=0
seconds=300
display=:94
app=
while [ $# -gt 0 ]; do
  case "$1" in
    --live) live=1 ;;
    --energy) energy=1 ;;
    --shown) shown=1 ;;
    --host) host=$2; shift ;;
    --callgrind) callgrind=1 ;;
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
# A value that moves is rewritten in place, as sysfs changes its files (a
# new file under the name would cost a reader that keeps files open a new
# open, and its file system the old file's removal). The values keep their
# number of digits, so one write at offset 0 replaces the old one whole.
rewrite() { printf '%s\n' "$3" 1<> "$supply/$1/$2"; }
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
      rewrite BAT0 power_now $((13000000 + (i % 7) * 310000))
      rewrite BAT0 energy_now $((29241000 - (i % 40) * 4000))
      i=$((i + 1)); sleep 5
    done ) &
elif [ "$live" = 1 ]; then
  ( i=0; while true; do
      rewrite BAT0 current_now $((1100000 + (i % 7) * 37000))
      rewrite BAT0 voltage_now $((11400000 - (i % 5) * 4000))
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
hidden=$([ "$shown" = 1 ] && echo false || echo true)
# The welcome window of a first launch would keep the main window closed.
printf '[General]\nkUserDefaultsHideAtStartup=%s\nBackgroundApp=true\nWelcomeWindowShown=true\n' "$hidden" \
  > "$home/.config/Ampora/Ampora.conf"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share QT_QPA_PLATFORM=xcb
unset AMPORA_POWER_SUPPLY_DIR
case "$host" in
  trayer) panel='trayer --edge bottom' ;;
  xfce)
    # One panel with a tray (which hosts StatusNotifierItems), nothing else.
    mkdir -p "$home/.config/xfce4/xfconf/xfce-perchannel-xml"
    cat > "$home/.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
XML
    panel=xfce4-panel ;;
  *) echo "unknown host $host" >&2; exit 2 ;;
esac
launch=$app
if [ "$callgrind" = 1 ]; then
  launch="valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=$work/callgrind.%p $app"
fi
# unshare and sh exec in place: $! ends up as dbus-run-session, the app's parent.
unshare -m -- sh -c 'mount --bind "$1" /sys/class/power_supply && shift && exec dbus-run-session -- "$@"' \
  sh "$supply" sh -c "$panel >/dev/null 2>&1 & sleep 1; exec $launch" >/dev/null 2>&1 &
runner=$!
pid=
for _ in $(seq 100); do
  for child in $(pgrep -P "$runner" || true); do
    # The app itself, or valgrind running it.
    if grep -q ampora "/proc/$child/comm" 2>/dev/null \
      || { [ "$callgrind" = 1 ] && tr '\0' ' ' < "/proc/$child/cmdline" 2>/dev/null | grep -q "callgrind.*$app"; }; then
      pid=$child
    fi
  done
  [ -n "$pid" ] && break
  sleep 0.2
done
[ -n "$pid" ] || { echo "$app did not start" >&2; exit 1; }
hostpids=$(pgrep -P "$pid" -x "${panel%% *}" || true)
# settle: first reading, the status item, the first snapshot
sleep $([ "$callgrind" = 1 ] && echo 60 || echo 15)

# tid name switches, one line a thread
switches() {
  for task in /proc/"$pid"/task/*; do
    awk -v tid="${task##*/}" -v name="$(tr ' ' _ < "$task/comm")" \
      '/^voluntary_ctxt_switches/ { n += $2 } END { print tid, name, n }' "$task/status" 2>/dev/null || true
  done
}
# The host's wakeups: every thread of the panel and of its plugin processes.
hostswitches() {
  local total=0 p t
  for p in $hostpids $(for h in $hostpids; do pgrep -P "$h"; done); do
    for t in /proc/"$p"/task/*; do
      t=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null || echo 0)
      total=$((total + ${t:-0}))
    done
  done
  echo "$total"
}
written() { awk '/^write_bytes/ { print $2 }' /proc/"$pid"/io; }
[ "$callgrind" = 1 ] && callgrind_control -z "$pid" >/dev/null 2>&1
switches > "$work/before"
hostbefore=$(hostswitches)
writtenbefore=$(written)
sleep "$seconds"
switches > "$work/after"
hostafter=$(hostswitches)
writtenafter=$(written)
minutes=$(awk -v s="$seconds" 'BEGIN { print s / 60 }')
if [ "$callgrind" = 1 ]; then
  callgrind_control -d "$pid" >/dev/null 2>&1
  sleep 2
fi

echo "$( [ "$live" = 1 ] && echo live || echo static ) $( [ "$energy" = 1 ] && echo energy || echo charge ) battery, window $( [ "$shown" = 1 ] && echo shown || echo hidden ), host $host, ${seconds} s windows, $app"
if [ "$callgrind" = 1 ]; then
  instructions=$(cat "$work"/callgrind.* 2>/dev/null | awk '/^(summary|totals):/ { n += $2 } END { print n + 0 }')
  awk -v n="$instructions" -v m="$minutes" 'BEGIN { printf "instructions a minute (callgrind, all threads): %.0f\n", n / m }'
fi
awk -v b="$writtenbefore" -v a="$writtenafter" -v m="$minutes" \
  'BEGIN { printf "disk writes a minute (write_bytes): %.0f bytes\n", (a - b) / m }'
if [ -n "$hostpids" ]; then
  awk -v b="$hostbefore" -v a="$hostafter" -v m="$minutes" -v h="$host" \
    'BEGIN { printf "the host (%s) woke a minute: %.1f\n", h, (a - b) / m }'
fi
echo "wakeups (voluntary context switches) a minute, by thread:"
awk -v m="$minutes" 'NR == FNR { before[$1] = $3; next }
  { d = $3 - before[$1]; total += d; if (d > 0) printf "  %-8s %-20s %7.1f\n", $1, $2, d / m }
  END { printf "  all threads                   %7.1f\n", total / m }' "$work/before" "$work/after"

timeout "$seconds" strace -f -qq -e trace=openat,open,poll,ppoll -p "$pid" -o "$work/trace" 2>/dev/null || true
# The event loops' wakeups: a poll or ppoll that returned.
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
# Files kept open are read without an open: what shows here are the
# folder's scans and files read for the first or second time.
echo "power_supply files opened a minute:"
grep -o '"/sys/class/power_supply[^"]*"' "$work/trace" | sort | uniq -c | sort -rn |
  awk -v m="$minutes" '{ printf "  %6.1f %s\n", $1 / m, $2; total += $1 }
    END { printf "  %6.1f all\n", total / m }'
echo "other files opened a minute:"
grep -v '/sys/class/power_supply' "$work/trace" | grep -E 'open(at)?\(' | grep -o '"[^"]*"' | sort | uniq -c | sort -rn | head -5 |
  awk -v m="$minutes" '{ printf "  %6.1f %s\n", $1 / m, $2 }'
kill "$pid" 2>/dev/null || true
