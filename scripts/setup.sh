#!/bin/sh
# Installs the Debian packages Skimbrel needs (only the missing ones), then
# configures and builds it into build/ and lays out the station directory.
# With --cross arm64 it also installs what a cross build for arm64 and its
# tests under qemu-user need (docs/development.md): the arm64 architecture
# for dpkg, the cross compiler, Qt and FreeType for arm64, and qemu-user 10
# from bookworm-backports, whose child processes work where 7.2's fail.
# Usage: sh scripts/setup.sh [--cross arm64]
set -eu
cd "$(dirname "$0")/.."
CROSS=""
if [ "${1:-}" = "--cross" ]; then
    [ "${2:-}" = arm64 ] || { echo "setup: --cross takes arm64" >&2; exit 2; }
    CROSS=$2
fi
if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi

PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
libfreetype-dev fonts-dejavu-core dbus-daemon dbus-bin xvfb xauth openbox xdotool x11-utils
direwolf iproute2 util-linux python3-dbus python3-gi"
PACKAGES="$PACKAGES libpcre2-dev"  # --match pattern: PCRE2's 8-bit library and its JIT
PACKAGES="$PACKAGES libdbus-1-dev"  # the link's receive path reads the bus through libdbus itself
PACKAGES="$PACKAGES libbenchmark-dev python3"  # bench/: Google Benchmark, the run script
PACKAGES="$PACKAGES librsvg2-bin optipng"  # icon sizes and screenshots, made at build time
PACKAGES="$PACKAGES desktop-file-utils appstream mandoc groff-base man-db"  # desktop data and manual-page checks
PACKAGES="$PACKAGES dpkg-dev file lintian"  # the Debian package: build flags and shlibdeps, check
PACKAGES="$PACKAGES dunst"  # a real notification daemon for the --notify end-to-end test
PACKAGES="$PACKAGES systemd"  # systemd-analyze verify: packet-host's user unit (nothing runs systemd)
PACKAGES="$PACKAGES at-spi2-core gir1.2-atspi-2.0"  # the AT-SPI bus and its Python client, for the accessible-views end-to-end test
PACKAGES="$PACKAGES qt6-wayland libwayland-dev wayland-protocols"  # Qt's Wayland plugin; the xdg-activation client code
PACKAGES="$PACKAGES sway weston grim wtype mako-notifier"  # the Wayland end-to-end tests
PACKAGES="$PACKAGES clang-format clang-tidy shellcheck"  # scripts/check-style: layout, faults, shell scripts
PACKAGES="$PACKAGES libcanberra-dev libspeechd-dev"  # --bell's event sound, --speak (loaded when asked)
PACKAGES="$PACKAGES libcanberra-pulse sound-theme-freedesktop speech-dispatcher speech-dispatcher-espeak-ng espeak-ng"  # what they play and speak through
PACKAGES="$PACKAGES pulseaudio pulseaudio-utils sox"  # the sound tests: a null sink, parec, its level

if [ "$CROSS" = arm64 ]; then
    PACKAGES="$PACKAGES crossbuild-essential-arm64"  # the cross compiler
    PACKAGES="$PACKAGES qt6-base-dev:arm64 libfreetype-dev:arm64 libbenchmark-dev:arm64 libpcre2-dev:arm64"  # arm64 libraries
    PACKAGES="$PACKAGES libdbus-1-dev:arm64"  # the link's receive path
    PACKAGES="$PACKAGES libwayland-dev:arm64 qt6-wayland:arm64"  # xdg-activation; the Wayland tests
    PACKAGES="$PACKAGES libcanberra-dev:arm64 libspeechd-dev:arm64 libcanberra-pulse:arm64"  # --bell, --speak, heard under qemu
    PACKAGES="$PACKAGES qemu-user/bookworm-backports"  # runs the arm64 suite; 7.2 fails QProcess children
    dpkg --print-foreign-architectures | grep -qx arm64 || $SUDO dpkg --add-architecture arm64
    if ! grep -rqs bookworm-backports /etc/apt/sources.list /etc/apt/sources.list.d; then
        printf '%s\n' "Types: deb" "URIs: http://deb.debian.org/debian" "Suites: bookworm-backports" \
            "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
            $SUDO tee /etc/apt/sources.list.d/bookworm-backports.sources >/dev/null
    fi
fi

# A package named NAME/SUITE must come from that suite: qemu-user 1:10 and
# newer from bookworm-backports.
installed() {
    case $1 in
    qemu-user/bookworm-backports)
        v=$(dpkg-query -W -f='${Status} ${Version}' qemu-user 2>/dev/null) || return 1
        case $v in "install ok installed "*) dpkg --compare-versions "${v##* }" ge 1:10 ;; *) return 1 ;; esac ;;
    *) dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" ;;
    esac
}
missing=""
for p in $PACKAGES; do
    installed "$p" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "setup: installing$missing"
    export DEBIAN_FRONTEND=noninteractive
    # Another apt run (a second setup on the same machine) holds the lock: wait for it.
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
    # shellcheck disable=SC2086
    $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
fi

BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DSKIMBREL_LAYOUT=station >/dev/null
cmake --build build --parallel
cmake --install build --prefix build/station >/dev/null
