#!/usr/bin/env bash
# Ampora in a Wayland session whose X server refuses the connection: it
# falls back to native Wayland instead of aborting, and its window carries
# the app id of the installed desktop file, so the desktop names it and
# finds its icon. The compositor is sway, headless; sway refuses to run as
# root, so root runs the session as nobody.
#   WaylandFallbackTests.sh AMPORA SOURCE_DIR
set -euo pipefail
app=$1
source_dir=$2
skip() {
  echo "$1"
  [ "${AMPORA_REQUIRE_TEST_TOOLS:-}" = 1 ] && exit 1
  exit 77
}
command -v sway >/dev/null || skip "sway is missing"
command -v swaymsg >/dev/null || skip "swaymsg is missing"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || skip "qt6-wayland is missing"

app_id=org.ampora.Ampora
[ -f "$source_dir/Resources/$app_id.desktop" ] || { echo "no desktop file named $app_id.desktop"; exit 1; }

work=$(mktemp -d /tmp/ampora-wayland.XXXXXX)
chmod 755 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  mkdir -m 700 "$work/run" "$work/home"
  chown 65534:65534 "$work/run" "$work/home"
else
  mkdir -m 700 "$work/run" "$work/home"
fi
printf 'xwayland disable\noutput HEADLESS-1 resolution 1280x800\n' >"$work/sway.conf"
chmod 644 "$work/sway.conf"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

session=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8)
"${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)

wait_for() { # seconds, command…
  local until=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $until ] || return 1
    sleep 0.1
  done
}
wait_for 30 bash -c "ls '$work/run'/sway-ipc.*.sock && [ -S '$work/run/wayland-1' ]" \
  || { cat "$work/sway.log"; echo "sway did not start"; exit 1; }
ipc=$(ls "$work"/run/sway-ipc.*.sock)

# A display number with no server behind it: the X connection is refused.
display=:$((7000 + RANDOM % 1000))
"${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1 DISPLAY="$display" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

has_window() {
  "${as_user[@]}" swaymsg -s "$ipc" -t get_tree -r | grep -q "\"app_id\": \"$app_id\""
}
if ! wait_for 60 has_window; then
  cat "$work/app.log"
  "${as_user[@]}" swaymsg -s "$ipc" -t get_tree -r | grep -E '"(app_id|name)"' || true
  echo "FAIL: no window with app id $app_id"
  exit 1
fi
kill -0 "$app_pid" || { cat "$work/app.log"; echo "FAIL: Ampora ended"; exit 1; }
# Not tiled across the workspace: a small window that floats.
"${as_user[@]}" swaymsg -s "$ipc" -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield child
        yield from walk(child)
window = next(w for w in walk(json.load(sys.stdin)) if w.get("app_id") == sys.argv[1])
print("window", window.get("name"), window["type"], window["rect"])
sys.exit(0 if window["type"] == "floating_con" else 1)' "$app_id" || { echo "FAIL: the window is tiled"; exit 1; }
echo "PASS: Ampora fell back to Wayland; its window's app id is $app_id"
