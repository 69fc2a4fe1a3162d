#!/bin/sh
# Installs the Debian packages Skimbrel needs (only the missing ones), then
# configures and builds it into build/ and lays out the station directory.
set -eu
cd "$(dirname "$0")/.."

PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
libfreetype-dev fonts-dejavu-core dbus-daemon dbus-bin xvfb xauth openbox xdotool x11-utils
direwolf iproute2 util-linux python3-dbus python3-gi"
PACKAGES="$PACKAGES libbenchmark-dev python3"  # bench/: Google Benchmark, the run script
PACKAGES="$PACKAGES librsvg2-bin optipng"  # icon sizes and screenshots, made at build time
PACKAGES="$PACKAGES desktop-file-utils appstream mandoc groff-base man-db"  # desktop data and manual-page checks
PACKAGES="$PACKAGES dpkg-dev file lintian"  # the Debian package: build flags and shlibdeps, check
PACKAGES="$PACKAGES dunst"  # a real notification daemon for the --notify end-to-end test
PACKAGES="$PACKAGES systemd"  # systemd-analyze verify: packet-host's user unit (nothing runs systemd)
PACKAGES="$PACKAGES at-spi2-core gir1.2-atspi-2.0"  # the AT-SPI bus and its Python client, for the accessible-views end-to-end test
PACKAGES="$PACKAGES qt6-wayland libwayland-dev wayland-protocols"  # Qt's Wayland plugin; the xdg-activation client code
PACKAGES="$PACKAGES sway weston grim wtype mako-notifier"  # the Wayland end-to-end tests

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "setup: installing$missing"
    if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing
fi

BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DSKIMBREL_LAYOUT=station >/dev/null
cmake --build build --parallel
cmake --install build --prefix build/station >/dev/null
