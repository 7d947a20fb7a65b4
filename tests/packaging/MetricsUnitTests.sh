#!/usr/bin/env bash
# The metrics unit and timer as a fleet owner would turn them on: systemd
# accepts them, the unit's own command writes the metrics file in one
# piece (and leaves the last one alone when it fails), and a real
# node_exporter serves the file's ampora_ series on a loopback port.
#   MetricsUnitTests.sh <build folder>
# Exits 77 (skipped) when systemd-analyze is missing, unless
# AMPORA_REQUIRE_TEST_TOOLS=1.
set -uo pipefail
build=$1
units=$build/lib/systemd/system
ampora=$build/bin/ampora
work=$(mktemp -d)
exporter_pid=
trap '[ -n "$exporter_pid" ] && kill "$exporter_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
missing() {
  if [ "${AMPORA_REQUIRE_TEST_TOOLS:-}" = 1 ]; then fail "$1 is missing"; else echo "skip: $1 is missing"; fi
}

# The units as installed, pointing at the built program.
sed "s#[^ ']*/bin/ampora #$ampora #" "$units/ampora-metrics.service" >"$work/ampora-metrics.service"
cp "$units/ampora-metrics.timer" "$work/"
check "the unit runs the built program" grep -q "$ampora --metrics" "$work/ampora-metrics.service"
if command -v systemd-analyze >/dev/null; then
  check "systemd-analyze verify" systemd-analyze verify --man=no \
    "$work/ampora-metrics.service" "$work/ampora-metrics.timer"
else
  missing systemd-analyze
fi
check "the timer runs every five minutes" grep -qx 'OnUnitActiveSec=5min' "$work/ampora-metrics.timer"
check "the service cannot be enabled by itself" bash -c "! grep -q '^\[Install\]' '$work/ampora-metrics.service'"
check "the package never enables or starts it" grep -q 'dh_installsystemd --no-enable --no-start' \
  "$(dirname "$0")/../../debian/rules"

# The unit's command, with systemd's "$$" handed to the shell as "$".
command=$(sed -n 's/^ExecStart=\/bin\/sh -c //p' "$work/ampora-metrics.service")
command=${command#\'}
command=${command%\'}
command=${command//\$\$/\$}
textfiles=$work/textfiles
mkdir -p "$textfiles" "$work/supply/BAT0" "$work/supply/AC"
printf 'Battery\n' >"$work/supply/BAT0/type"
printf '1\n' >"$work/supply/BAT0/present"
printf 'Discharging\n' >"$work/supply/BAT0/status"
printf '64\n' >"$work/supply/BAT0/capacity"
printf '5000000\n' >"$work/supply/BAT0/charge_full_design"
printf '3900000\n' >"$work/supply/BAT0/charge_full"
printf '2496000\n' >"$work/supply/BAT0/charge_now"
printf 'Mains\n' >"$work/supply/AC/type"
printf '0\n' >"$work/supply/AC/online"
run_unit() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" AMPORA_POWER_SUPPLY_DIR="$work/supply" \
    AMPORA_METRICS_FILE="$textfiles/ampora.prom" "$@" /bin/sh -c "$command"
}
check "the unit's command succeeds" run_unit
check "it wrote the file" test -s "$textfiles/ampora.prom"
check "readable by the exporter (0644)" test "$(stat -c %a "$textfiles/ampora.prom")" = 644
check "the charge is in it" grep -qx 'ampora_battery_charge_ratio{battery="BAT0"} 0.64' "$textfiles/ampora.prom"
check "the health is in it" grep -qx 'ampora_battery_health_ratio{battery="BAT0"} 0.78' "$textfiles/ampora.prom"
check "no temporary file stays" test "$(ls "$textfiles")" = ampora.prom
if command -v promtool >/dev/null; then
  check "promtool check metrics" promtool check metrics <"$textfiles/ampora.prom"
else
  missing "promtool (package prometheus)"
fi
before=$(cat "$textfiles/ampora.prom")
fails_without_store() { ! run_unit AMPORA_METRICS_STORE="$work/none.sqlite" 2>/dev/null; }
check "a store that is not there fails the unit" fails_without_store
check "and leaves the last file as it was" test "$(cat "$textfiles/ampora.prom")" = "$before"
check "and no temporary file" test "$(ls "$textfiles")" = ampora.prom

exporter=$(command -v prometheus-node-exporter || ls /usr/bin/prometheus-node-exporter 2>/dev/null)
if [ -n "$exporter" ]; then
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
    --collector.textfile --collector.textfile.directory="$textfiles" >"$work/exporter.log" 2>&1 &
  exporter_pid=$!
  served=
  for _ in $(seq 1 100); do
    served=$(python3 -c "import urllib.request,sys; print(urllib.request.urlopen('http://127.0.0.1:$port/metrics', timeout=2).read().decode())" 2>/dev/null) && break
    sleep 0.1
  done
  check "node_exporter serves the charge" grep -qx 'ampora_battery_charge_ratio{battery="BAT0"} 0.64' <<<"$served"
  check "node_exporter serves the health" grep -qx 'ampora_battery_health_ratio{battery="BAT0"} 0.78' <<<"$served"
  check "node_exporter read the file without error" grep -qx 'node_textfile_scrape_error 0' <<<"$served"
  [ "$failures" -eq 0 ] || { echo "--- exporter log"; cat "$work/exporter.log"; }
else
  missing "prometheus-node-exporter"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
