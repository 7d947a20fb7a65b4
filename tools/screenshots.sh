#!/usr/bin/env bash
# Screenshots for the README, made from the real app: Ampora runs under Xvfb
# with openbox and an xfce4-panel (light, then dark) on a fake battery, in a
# private home and on a private session bus with dunst as the notification
# daemon.
#   tools/screenshots.sh [app]     app: a built or installed bin/ampora
#                                  (default: builds build/release first)
# Writes docs/panel-light.png, docs/panel-dark.png,
# docs/notification-light.png and the main window docked under the panel
# icon, docs/main-window-light.png and docs/main-window-dark.png, then
# charging, docs/main-window-charging-light.png and -dark.png.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
tools/deps.sh test >/dev/null
for tool in Xvfb openbox xfce4-panel dbus-run-session import convert xdotool dunst; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing" >&2; exit 1; }
done

app=${1:-}
if [ -z "$app" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DAMPORA_BUILD_TESTS=OFF -DAMPORA_BUILD_BENCH=OFF >/dev/null
  cmake --build build/release
  app=$repo/build/release/bin/ampora
fi
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A laptop at 57 %, discharging for two hours more.
fake_battery() {
  local root=$1 capacity=$2
  mkdir -p "$root/BAT0" "$root/AC"
  local -A values=([type]=Battery [present]=1 [status]=Discharging [capacity]=$capacity
    [charge_full]=4500000 [charge_full_design]=5000000 [current_now]=1200000
    [voltage_now]=11400000 [cycle_count]=312 [technology]=Li-ion [time_to_full_now]=2400)
  values[charge_now]=$((4500000 * capacity / 100))
  for name in "${!values[@]}"; do printf '%s\n' "${values[$name]}" >"$root/BAT0/$name"; done
  printf 'Mains\n' >"$root/AC/type"
  printf '0\n' >"$root/AC/online"
}

panel_config() {
  local config=$1 dark=$2
  local dir=$config/xfce4/xfconf/xfce-perchannel-xml
  mkdir -p "$dir"
  cat >"$dir/xfce4-panel.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="$dark"/>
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
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
EOF
}

# The desktop's colour-scheme preference, as the settings portal of a
# desktop gives it (1 prefers dark, 2 light), for the session's bus.
portal() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SCHEME = dbus.UInt32(int(sys.argv[1]))


class Settings(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        return self.value(namespace, key)

    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        return dbus.types.Variant(self.value(namespace, key), variant_level=1)

    def value(self, namespace, key):
        if (namespace, key) != ("org.freedesktop.appearance", "color-scheme"):
            raise dbus.exceptions.DBusException("no such setting",
                                                name="org.freedesktop.portal.Error.NotFound")
        return SCHEME


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
Settings(bus, "/org/freedesktop/portal/desktop")
GLib.MainLoop().run()
PY
}
export -f portal

# One session: display, bus, window manager, panel, notification daemon and
# Ampora; takes the screenshots of one scheme.
session() {
  local scheme=$1
  local dark=false
  [ "$scheme" = dark ] && dark=true
  local home=$work/$scheme
  mkdir -p "$home/config/Ampora" "$home/data" "$home/runtime"
  chmod 700 "$home/runtime"
  fake_battery "$home/power_supply" 57
  panel_config "$home/config" "$dark"
  printf '[General]\nShowInMenuBar=true\nUsePercentages=true\nkUserDefaultsHideAtStartup=true\nWelcomeWindowShown=true\n' \
    >"$home/config/Ampora/Ampora.conf"

  local display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/runtime \
    XDG_CONFIG_DIRS=/etc/xdg:/usr/share DISPLAY=$display AMPORA_POWER_SUPPLY_DIR=$home/power_supply \
    GTK_THEME=$([ "$dark" = true ] && echo Adwaita:dark || echo Adwaita) \
    SCHEME=$scheme APP=$app OUT=$repo/docs \
    dbus-run-session -- bash -c '
      set -u
      portal "$([ "$SCHEME" = dark ] && echo 1 || echo 2)" >/dev/null 2>&1 &
      openbox >/dev/null 2>&1 &
      dunst >/dev/null 2>&1 &
      xfce4-panel >/dev/null 2>&1 &
      sleep 3
      import -display "$DISPLAY" -window root "$HOME/before.png"
      "$APP" >"$HOME/ampora.log" 2>&1 &
      app=$!
      sleep 6
      import -display "$DISPLAY" -window root "$HOME/panel.png"
      # The right end of the top panel, where the tray shows the item.
      convert "$HOME/panel.png" -crop 220x26+1060+0 +repage -scale 200% "$OUT/panel-$SCHEME.png"
      # A click on the item (found as the part of the panel that changed
      # when Ampora started) opens the main window under it.
      read -r x y < <(compare -metric AE "$HOME/before.png" "$HOME/panel.png" -compose src \
          -highlight-color white -lowlight-color black "$HOME/diff.png" 2>/dev/null; \
        convert "$HOME/diff.png" -crop 1280x26+0+0 +repage -trim -format "%[fx:page.x+w/2] %[fx:page.y+h/2]" info: 2>/dev/null || echo "")
      if [ -n "${x:-}" ]; then
        xdotool mousemove "${x%.*}" "${y%.*}" click 1
        sleep 3
        # The window with the item above it, as far as the screen edge.
        eval "$(xdotool search --onlyvisible --pid "$app" --name "^Ampora\$" getwindowgeometry --shell | head -5)"
        if [ -n "${X:-}" ]; then
          import -display "$DISPLAY" -window root "$HOME/main-window.png"
          convert "$HOME/main-window.png" -crop "$((1280 - X + 10))x$((Y + HEIGHT + 10))+$((X - 10))+0" +repage \
            "$OUT/main-window-$SCHEME.png"
          # Plugged in: the time to full, after the next re-read (15 s),
          # with the pointer off the item so that no tooltip covers it.
          xdotool mousemove 640 500
          printf "Charging\n" >"$AMPORA_POWER_SUPPLY_DIR/BAT0/status"
          printf "1\n" >"$AMPORA_POWER_SUPPLY_DIR/AC/online"
          sleep 17
          import -display "$DISPLAY" -window root "$HOME/main-window-charging.png"
          convert "$HOME/main-window-charging.png" \
            -crop "$((1280 - X + 10))x$((Y + HEIGHT + 10))+$((X - 10))+0" +repage \
            "$OUT/main-window-charging-$SCHEME.png"
          printf "Discharging\n" >"$AMPORA_POWER_SUPPLY_DIR/BAT0/status"
          printf "0\n" >"$AMPORA_POWER_SUPPLY_DIR/AC/online"
        fi
        # Off the item, or its tooltip shows in the next picture.
        xdotool mousemove 640 500
      fi
      if [ "$SCHEME" = light ]; then
        # Low battery: the rules check at once when Ampora starts.
        printf "4\n" >"$AMPORA_POWER_SUPPLY_DIR/BAT0/capacity"
        printf "180000\n" >"$AMPORA_POWER_SUPPLY_DIR/BAT0/charge_now"
        kill "$app"; wait "$app" 2>/dev/null
        "$APP" >>"$HOME/ampora.log" 2>&1 &
        app=$!
        sleep 6
        import -display "$DISPLAY" -window root "$HOME/notification.png"
        convert "$HOME/notification.png" -crop 420x160+860+26 +repage "$OUT/notification-light.png"
      fi
      kill "$app" 2>/dev/null; wait "$app" 2>/dev/null
      true
    '
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}

session light
session dark
echo "Screenshots in docs/: panel-light.png panel-dark.png notification-light.png main-window-light.png main-window-dark.png main-window-charging-light.png main-window-charging-dark.png"
