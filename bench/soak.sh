#!/usr/bin/env bash
# Soak: the built Ampora on a fake battery that changes every 100 ms, with
# its main window and its power history window open, in the panel of one
# host (a StatusNotifierItem watcher, or an XEmbed tray), for a while.
# Every 30 s it samples the app's resident memory, open file descriptors and
# threads; at the end it compares the last half of the run with its start:
# a leak shows as growth there.
#   bench/soak.sh [--host sni|xembed] [--seconds N] [--build DIR] [--out CSV]
# Defaults: both hosts side by side, 1200 s, build/test. Exit status 1 when a
# figure grew over the last half (memory by more than 2 MB, descriptors or
# threads at all).
set -euo pipefail
cd "$(dirname "$0")/.."

hosts=(sni xembed)
seconds=1200
build=build/test
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --host) hosts=("$2"); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--host sni|xembed] [--seconds N] [--build DIR] [--out CSV]" >&2; exit 2 ;;
  esac
done
app="$PWD/$build/libexec/ampora/ampora-app"
[ -x "$app" ] || { echo "no app at $app; build first" >&2; exit 1; }
for tool in Xvfb openbox dbus-daemon trayer /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/deps.sh test)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# One session per host: display, window manager, session bus (which starts
# the accessibility bus on demand), the host, the battery and the app.
start_session() {
  local host=$1 dir="$work/$1"
  mkdir -p "$dir/config/Ampora" "$dir/data" "$dir/power_supply/BAT0" "$dir/power_supply/AC"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  local display=":$(cat "$dir/display")"
  dbus-daemon --session --nofork --nopidfile --print-address=1 >"$dir/bus" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$dir/bus" ] && break; sleep 0.1; done
  local bus
  bus=$(head -1 "$dir/bus")
  DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=$bus openbox >/dev/null 2>&1 &
  pids+=($!)
  if [ "$host" = sni ]; then
    DBUS_SESSION_BUS_ADDRESS=$bus /usr/bin/python3 tests/e2e/StatusNotifierWatcherStandIn.py \
      >"$dir/watcher" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 100); do grep -q READY "$dir/watcher" 2>/dev/null && break; sleep 0.1; done
  else
    DISPLAY=$display trayer --edge top --align right --widthtype request --height 24 \
      --SetDockType true >/dev/null 2>&1 &
    pids+=($!)
  fi
  # The window stays up when it loses the focus; no welcome window.
  printf '[General]\nBackgroundApp=true\nIsDocked=false\nWelcomeWindowShown=true\n' \
    >"$dir/config/Ampora/Ampora.conf"
  write "$dir" AC/type Mains
  write "$dir" BAT0/type Battery
  write "$dir" BAT0/present 1
  write "$dir" BAT0/charge_full 4500000
  write "$dir" BAT0/charge_full_design 5000000
  write "$dir" BAT0/voltage_now 11400000
  set_level "$dir" 0
  env DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$bus" QT_QPA_PLATFORM=xcb \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    AMPORA_POWER_SUPPLY_DIR="$dir/power_supply" "$app" >"$dir/app.log" 2>&1 &
  echo $! >"$dir/pid"
  pids+=($!)
  echo "$display $bus" >"$dir/session"
}

write() { printf '%s\n' "$3" >"$1/power_supply/$2.new" && mv "$1/power_supply/$2.new" "$1/power_supply/$2"; }

# Step n of a charge cycle: down from 95 % on battery, then up on the adapter.
set_level() {
  local dir=$1 step=$(($2 % 170)) level status online current
  if [ "$step" -lt 85 ]; then
    level=$((95 - step)); status=Discharging; online=0; current=1200000
  else
    level=$((10 + step - 85)); status=Charging; online=1; current=2000000
  fi
  write "$dir" BAT0/capacity "$level"
  write "$dir" BAT0/charge_now "$((45000 * level))"
  write "$dir" BAT0/status "$status"
  write "$dir" BAT0/current_now "$current"
  write "$dir" AC/online "$online"
}

# Presses the history module's button the way assistive technology does.
open_history() {
  local dir=$1 display bus
  read -r display bus <"$dir/session"
  DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=$bus timeout 60 /usr/bin/python3 - <<'EOF'
import sys, time
import pyatspi
def find(node, name, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if node.name == name and node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            return node
        for i in range(node.childCount):
            hit = find(node.getChildAtIndex(i), name, depth + 1)
            if hit:
                return hit
    except Exception:
        return None
    return None
for _ in range(100):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Ampora":
            button = find(app, "Show Power History")
            if button:
                button.queryAction().doAction(0)
                sys.exit(0)
    time.sleep(0.3)
sys.exit("the history button was not found")
EOF
}

# What the app holds: its threads by name and where its descriptors lead,
# so that a step in the figures shows its cause.
holdings() {
  local pid=$1
  cat /proc/"$pid"/task/*/comm 2>/dev/null | sort | sed 's/^/thread /'
  for fd in /proc/"$pid"/fd/*; do readlink "$fd" 2>/dev/null; done | sed -E 's/[0-9]+/N/g' | sort | sed 's/^/fd /'
}

sample() {
  local pid=$1
  local rss threads fds
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  threads=$(awk '/^Threads/ {print $2}' "/proc/$pid/status")
  fds=$(ls "/proc/$pid/fd" | wc -l)
  echo "$rss $fds $threads"
}

for host in "${hosts[@]}"; do start_session "$host"; done
sleep 5
for host in "${hosts[@]}"; do
  kill -0 "$(cat "$work/$host/pid")" || { echo "$host: Ampora did not start" >&2; cat "$work/$host/app.log" >&2; exit 1; }
  open_history "$work/$host" || echo "$host: could not open the history window; going on without it" >&2
done

csv=${out:-$work/soak.csv}
echo "host,seconds,rss_kb,fds,threads" >"$csv"
start=$(date +%s)
next_sample=$start
step=0
while :; do
  now=$(date +%s)
  elapsed=$((now - start))
  [ "$elapsed" -ge "$seconds" ] && break
  for host in "${hosts[@]}"; do set_level "$work/$host" "$step"; done
  step=$((step + 1))
  if [ "$now" -ge "$next_sample" ]; then
    for host in "${hosts[@]}"; do
      pid=$(cat "$work/$host/pid")
      kill -0 "$pid" 2>/dev/null || { echo "$host: Ampora ended during the soak" >&2; exit 1; }
      read -r rss fds threads < <(sample "$pid")
      echo "$host,$elapsed,$rss,$fds,$threads" >>"$csv"
      [ -s "$work/$host/holdings-start" ] || holdings "$pid" >"$work/$host/holdings-start"
      [ "$elapsed" -lt $((seconds / 2)) ] && holdings "$pid" >"$work/$host/holdings-half"
    done
    next_sample=$((next_sample + 30))
  fi
  sleep 0.1
done

# The last half against its first sample.
status=0
for host in "${hosts[@]}"; do
  half=$((seconds / 2))
  read -r rss0 fds0 thr0 rss1 fds1 thr1 rssmax < <(awk -F, -v h="$host" -v half="$half" '
    $1 == h && $2 >= half { if (!seen) { r0 = $3; f0 = $4; t0 = $5; seen = 1 } r1 = $3; f1 = $4; t1 = $5; if ($3 > m) m = $3 }
    END { print r0, f0, t0, r1, f1, t1, m }' "$csv")
  echo "$host: over the last $((seconds - half)) s: RSS ${rss0} -> ${rss1} kB (peak ${rssmax}), fds ${fds0} -> ${fds1}, threads ${thr0} -> ${thr1}; $step battery changes in all"
  holdings "$(cat "$work/$host/pid")" >"$work/$host/holdings-end"
  if ! cmp -s "$work/$host/holdings-half" "$work/$host/holdings-end"; then
    echo "$host: threads and descriptors that came (+) or went (-) over the last half:"
    diff "$work/$host/holdings-half" "$work/$host/holdings-end" | sed -n 's/^> /  + /p; s/^< /  - /p'
  fi
  if [ $((rss1 - rss0)) -gt 2048 ] || [ "$fds1" -gt "$fds0" ] || [ "$thr1" -gt "$thr0" ]; then
    echo "$host: grew" >&2
    status=1
  fi
done
[ -n "$out" ] && echo "samples in $out"
exit $status
