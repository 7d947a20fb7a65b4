#!/usr/bin/env bash
# Installs the Debian packages that Ampora needs and that are missing.
#   deps.sh build   – what building and running needs
#   deps.sh test    – that, plus what the test suite runs against
#   deps.sh package – what building the Debian package needs
set -euo pipefail

build_packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libqt6svg6
  libplist-dev libudev-dev libcanberra-dev libsqlite3-dev libicu-dev libgl-dev libxcb1-dev
  sound-theme-freedesktop sox
)
# Every program and data package the tests start or read; with
# AMPORA_REQUIRE_TEST_TOOLS=1 (CI) a missing one fails its tests.
test_packages=(
  libgtest-dev libbenchmark-dev
  dbus dbus-daemon dbus-bin dbus-x11 python3 python3-dbus python3-gi
  xvfb xauth x11-utils xdotool trayer dunst libnotify-bin imagemagick
  umockdev gir1.2-umockdev-1.0 sway qt6-wayland
  waybar grim xwayland
  gnome-shell gnome-shell-extension-appindicator
  plasma-workspace plasma-desktop kwin-x11 kded5
  libxml2-utils polkitd
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  openbox xfce4-panel xfconf lxqt-panel lxqt-themes gnome-icon-theme
  appstream desktop-file-utils bash-completion faketime
  prometheus prometheus-node-exporter
  clang-format
)
package_packages=(
  dpkg-dev debhelper fakeroot lintian
)

wanted=("${build_packages[@]}")
case "${1:-build}" in
  test) wanted+=("${test_packages[@]}") ;;
  package) wanted+=("${package_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
