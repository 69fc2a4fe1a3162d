#!/bin/sh
# The Debian package as an operator meets it: built with scripts/build-deb,
# checked by lintian (no error), installed with dpkg -i, then the installed
# programs run under Xvfb and openbox from /usr/bin: packet-host puts its
# sample packet.ini in the per-user station, the first start of skimbrel
# writes the settings there (never in /usr/bin, though root could), the
# second links to the host and closes normally. Then the host on demand, on
# a bus that reads the standard service directories and with no host
# running: skimbrel comes up linked to a packet-host that the bus started
# (--service: Dire Wolf's KISS port), and then, with packet-host.conf set to
# a replay, the started host serves that log; then the host's source in the
# caption, packet-host --replace and --status (hostsource.sh, with dunst).
# systemd-analyze checks the
# user unit (no systemd runs here). The package is removed
# again whatever happens. Installs into this machine, so it runs as root
# only, and not when a skimbrel package is installed already.
# With GNU_TYPE (the target of a cross build) the package is built for that
# architecture and installed beside this machine's multiarch libraries; its
# programs then run under the emulator that binfmt_misc names.
# Usage: package.sh SOURCE_DIR BUILD_DIR [GNU_TYPE]
set -eu

SRC=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
E2E_NAME=package
. "$SRC/tests/e2e/lib.sh"
[ "$(id -u)" = 0 ] || skip "the package test installs into the machine; run it as root"
need_tools dpkg-buildflags dpkg-shlibdeps cpack lintian Xvfb openbox xdotool xprop dbus-run-session flock \
    dbus-send systemd-analyze
# Debian's own python3, with python3-dbus and python3-gi.
/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null || skip "python3-dbus or python3-gi missing"
ARCH=$(dpkg --print-architecture)
CROSS=""
if [ -n "${3:-}" ]; then
    ARCH=$(dpkg-architecture -t "$3" -qDEB_HOST_ARCH 2>/dev/null) || fail "unknown target $3"
    CROSS="--arch $ARCH"
fi
# Installed by another package test (another build's suite beside this one),
# it goes again: that one holds the lock below.
if dpkg-query -W -f='${Status}' skimbrel 2>/dev/null | grep -q "installed" &&
    flock -n /tmp/skimbrel-package.lock true; then
    skip "a skimbrel package is installed on this machine already"
fi

TMP=$(mktemp -d "${TMPDIR:-/tmp}/skimbrel-package.XXXXXX")
XVFB=""
INSTALLED=""
PIDS=""
# dpkg holds a lock that apt on this machine may have at the moment.
dpkg_retry() {
    _n=0
    until dpkg "$@" >"$TMP/dpkg.log" 2>&1; do
        _n=$((_n + 1))
        grep -q "lock" "$TMP/dpkg.log" && [ "$_n" -lt 60 ] || { cat "$TMP/dpkg.log" >&2; return 1; }
        sleep 2
    done
}
cleanup() {
    # shellcheck disable=SC2086
    stop_children $PIDS "$XVFB"
    if [ -n "$INSTALLED" ]; then
        dpkg_retry --purge skimbrel || log "could not remove the package"
    fi
    rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

log "building"
# Other tests run beside this build: leave them some of the machine.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
# shellcheck disable=SC2086
DEB=$(JOBS=${JOBS:-$jobs} sh "$SRC/scripts/build-deb" $CROSS "$BUILD/deb" 2>"$TMP/build.log") ||
    { cat "$TMP/build.log" >&2; fail "the package did not build"; }
[ -f "$DEB" ] || fail "no package file"
log "built $DEB"
[ "$(dpkg-deb -f "$DEB" Architecture)" = "$ARCH" ] || fail "not labelled $ARCH"
dpkg-deb -f "$DEB" Depends | grep -q libqt6widgets6 || fail "no Depends from the shared libraries"
# The X11 platform plugin comes with libqt6gui6; the Wayland one is recommended.
dpkg-deb -f "$DEB" Depends | grep -q 'libqt6gui6' || fail "no Depends on the X11 platform plugin's package"
dpkg-deb -f "$DEB" Recommends | grep -q 'qt6-wayland' || fail "qt6-wayland is not recommended"
# --bell's and --speak's libraries, loaded when asked.
for p in libcanberra-pulse sound-theme-freedesktop speech-dispatcher; do
    dpkg-deb -f "$DEB" Recommends | grep -q "$p" || fail "$p is not recommended"
    ! dpkg-deb -f "$DEB" Depends | grep -q "$p" || fail "$p is a dependency"
done
! dpkg-deb -f "$DEB" Depends | grep -Eq 'libcanberra|libspeechd' || fail "a sound library is a dependency"

# lintian: errors fail the test; the rest is shown.
lintian --tag-display-limit 0 "$DEB" >"$TMP/lintian.log" 2>&1 || true
grep -v "running with root privileges" "$TMP/lintian.log" >&2 || true
log "lintian: $(grep -c '^E:' "$TMP/lintian.log" || true) errors, $(grep -c '^W:' "$TMP/lintian.log" || true) warnings"
! grep -q '^E:' "$TMP/lintian.log" || fail "lintian reports errors"

log "installing"
# One package test installs at a time on this machine; the lock goes with
# this process.
exec 9>"/tmp/skimbrel-package.lock"
flock -w 900 9 || fail "another package test holds the machine"
if dpkg-query -W -f='${Status}' skimbrel 2>/dev/null | grep -q "installed"; then
    skip "a skimbrel package is installed on this machine already"
fi
INSTALLED=1
dpkg_retry -i "$DEB" || fail "dpkg -i failed"
for f in /usr/bin/skimbrel /usr/bin/packet-host /usr/share/skimbrel/tolvane.fon \
    /usr/share/skimbrel/packet.ini /usr/share/applications/org.skimbrel.Skimbrel.desktop \
    /usr/share/metainfo/org.skimbrel.Skimbrel.metainfo.xml \
    /usr/share/icons/hicolor/32x32/apps/skimbrel.png /usr/share/icons/hicolor/scalable/apps/skimbrel.svg \
    /usr/share/man/man1/skimbrel.1.gz /usr/share/man/man1/packet-host.1.gz \
    /usr/share/doc/skimbrel/copyright /usr/share/doc/skimbrel/examples/packet-host.conf \
    /usr/share/dbus-1/services/org.skimbrel.dde.Packet.service \
    /usr/lib/systemd/user/packet-host.service; do
    [ -e "$f" ] || fail "the package did not install $f"
done
[ "$(skimbrel --version)" = "skimbrel $(dpkg-deb -f "$DEB" Version)" ] || fail "skimbrel --version"

# The installed programs, run by root as an operator would, from $PATH.
export HOME="$TMP/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
mkdir -p "$HOME"
STATION=$HOME/.local/share/skimbrel
start_xvfb "$TMP" || fail "Xvfb did not start"
# What both runs on a private bus begin with.
cat >"$TMP/common.sh" <<'INNER'
set -eu
E2E_NAME=package
E2E_HERE=$SRC/tests/e2e
. "$E2E_HERE/lib.sh"
export QT_QPA_PLATFORM=xcb
INNER
cat >"$TMP/run.sh" <<'INNER'
. "$TMP/common.sh"
start_openbox "$TMP/openbox.log" || fail "openbox did not start"
cd "$TMP"
packet-host --demo --rate 4 >"$TMP/packet-host.log" 2>&1 &
HOST=$!
trap 'stop_children "$HOST" "$WM"' EXIT
wait_for 20 host_on_bus || fail "packet-host did not come on the bus ($(cat "$TMP/packet-host.log"))"
cmp "$STATION/packet.ini" /usr/share/skimbrel/packet.ini || fail "no sample packet.ini in the per-user station"

skimbrel >>"$TMP/skimbrel.log" 2>&1 &
SK=$!
wait_for 20 has_window SKIMBREL || fail "no first-run message ($(cat "$TMP/skimbrel.log"))"
xdotool windowactivate --sync "$(visible_window SKIMBREL)" key --clearmodifiers Return
wait_exit "$SK" 20 || fail "the first run did not end"
[ -f "$STATION/skimbrel.ini" ] || fail "no settings file in the per-user station"
[ -d "$STATION/text" ] || fail "no text/ folder in the per-user station"
[ ! -e /usr/bin/skimbrel.ini ] || fail "root's run wrote into /usr/bin"

skimbrel >>"$TMP/skimbrel.log" 2>&1 &
SK=$!
wait_for 20 has_window "Skimbrel V1.02" || fail "the installed program shows no main window"
sleep 1
! has_window SKIMBREL || fail "a message on the second start ($(cat "$TMP/skimbrel.log"))"
rm "$STATION/skimbrel.ini"
xdotool windowactivate --sync "$(visible_window "Skimbrel V1.02")" key --clearmodifiers Escape
wait_exit "$SK" 20 || fail "the installed program did not end on ESC"
[ -f "$STATION/skimbrel.ini" ] || fail "the close wrote no settings"
INNER
# shellcheck disable=SC2097,SC2098 # the same values, for the child
SRC="$SRC" TMP="$TMP" STATION="$STATION" dbus-run-session -- sh "$TMP/run.sh" || fail "the installed programs"
# shellcheck disable=SC2010,SC2143 # the names a program might write
[ -z "$(ls /usr/bin | grep -i -e '\.ini$' -e '^text$')" ] || fail "files written into /usr/bin"
MANWIDTH=80 man --warnings skimbrel 2>&1 >/dev/null | grep . && fail "man skimbrel warns"
MANWIDTH=80 man --warnings packet-host 2>&1 >/dev/null | grep . && fail "man packet-host warns"

log "the host on demand"
grep -qx 'Exec=/usr/bin/packet-host --service' /usr/share/dbus-1/services/org.skimbrel.dde.Packet.service ||
    fail "the service file does not start /usr/bin/packet-host --service"
mkdir -m 700 "$TMP/runtime"
XDG_RUNTIME_DIR="$TMP/runtime" systemd-analyze --user verify /usr/lib/systemd/user/packet-host.service \
    >"$TMP/verify.log" 2>&1 || { cat "$TMP/verify.log" >&2; fail "systemd-analyze verify: the user unit"; }
[ ! -e "$HOME/.config/systemd/user/default.target.wants/packet-host.service" ] &&
    [ ! -e /etc/systemd/user/default.target.wants/packet-host.service ] || fail "the unit is enabled"
CONF=$HOME/.config/packet-host/packet-host.conf
printf 'Fm Q0XYZ-9 To APRS <UI>:\r\n!4903.50N/07201.75W-on demand 1\r\nFm Q1ABC To ID <UI>:\r\n' \
    >"$TMP/monitor.log"
cat >"$TMP/ondemand.sh" <<'INNER'
. "$TMP/common.sh"
start_openbox "$TMP/openbox2.log" || fail "openbox did not start"
host_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.skimbrel.dde.Packet |
        awk '/uint32/ { print $2 }'
}
# skimbrel, linked: its window and no message. The bus starts a service
# through a short-lived child of its own, so the host's parent tells nothing;
# the bus's log line for skimbrel's link does (the Nth start of the run).
# The caption may say that the host has no source: no Dire Wolf runs here.
MAIN='Skimbrel V1.02( \(no source\))?'
linked_skimbrel() {
    skimbrel >>"$TMP/skimbrel.log" 2>&1 &
    SK=$!
    wait_for 20 has_window "$MAIN" || fail "no main window ($(cat "$TMP/skimbrel.log"))"
    sleep 1
    ! has_window SKIMBREL || fail "a message instead of the link ($(cat "$TMP/skimbrel.log"))"
    host_on_bus || fail "no host on the bus"
    _pid=$(host_pid)
    # Under an emulator the command line starts with the interpreter that
    # binfmt_misc runs (EMULATED is then *), and names the program by its path.
    case $(tr '\0' ' ' <"/proc/$_pid/cmdline") in
    "/usr/bin/packet-host --service " | $EMULATED" /usr/bin/packet-host --service ") ;;
    *) fail "the host on the bus is not /usr/bin/packet-host --service" ;;
    esac
    [ "$(grep -c "Activating service name='org.skimbrel.dde.Packet' requested by .*comm=\"$SKIMBREL_COMM\"" \
        "$TMP/bus.log")" = "$1" ] || fail "the bus did not start the host for skimbrel"
}
close_skimbrel() {
    xdotool windowactivate --sync "$(visible_window "$MAIN")" key --clearmodifiers Escape
    wait_exit "$SK" 20 || fail "skimbrel did not end on ESC"
}
stop_host() {
    _pid=$(host_pid)
    kill "$_pid"
    wait_for 20 sh -c "! kill -0 $_pid 2>/dev/null" || fail "the started host did not end"
}
cd "$TMP"
! host_on_bus || fail "a host runs before the test"
trap 'stop_children "$WM"; [ -z "$(host_pid)" ] || kill "$(host_pid)" 2>/dev/null || true' EXIT

# No host, no packet-host.conf: the bus starts the host for skimbrel's link.
linked_skimbrel 1
grep -q "no source is named in $CONF: monitoring Dire Wolf's KISS port on localhost:8001" \
    "$TMP/bus.log" || fail "no status line naming $CONF ($(cat "$TMP/bus.log"))"
close_skimbrel
stop_host

# packet-host.conf names a replay: the host that the bus starts serves it.
mkdir -p "$(dirname "$CONF")"
printf '# the test\nreplay = %s\nloop\nrate = 20\n' "$TMP/monitor.log" >"$CONF"
linked_skimbrel 2
/usr/bin/python3 "$SRC/tests/e2e/firstupdates.py" 6 >"$TMP/updates.txt" || fail "no updates from the started host"
first=$(head -n 1 "$TMP/updates.txt")
grep -qxF "$first" "$TMP/monitor.txt" || fail "an update that is not in the log: $first"
[ "$(sort -u "$TMP/updates.txt")" = "$(sort -u "$TMP/monitor.txt")" ] ||
    fail "the updates are not the log's lines ($(cat "$TMP/updates.txt"))"
close_skimbrel
stop_host

# The host's source in the caption, --replace and --status, with the
# installed programs (a third start of the host on demand).
if command -v dunst >/dev/null && command -v dunstctl >/dev/null && command -v dbus-monitor >/dev/null; then
    SKIMBREL=skimbrel PACKET_HOST=packet-host TEXT_DIR="$STATION/text" BUS_LOG="$TMP/bus.log" \
        sh "$SRC/tests/e2e/hostsource.sh" --inner || fail "the host's source"
    echo 3 >"$TMP/starts"
else
    echo "package: dunst missing: the host's source is not tried" >&2
    echo 2 >"$TMP/starts"
fi
INNER
sed 's/\r$/\\r/' "$TMP/monitor.log" | tr -d '\r' >"$TMP/monitor.txt"
# Plain dbus-run-session: Debian's session.conf, with the standard service directories.
EMULATED="" SKIMBREL_COMM=skimbrel
[ -z "$CROSS" ] || EMULATED="*" SKIMBREL_COMM="[^\"]* /usr/bin/skimbrel"
# shellcheck disable=SC2097,SC2098 # the same values, for the child
SRC="$SRC" TMP="$TMP" STATION="$STATION" CONF="$CONF" EMULATED="$EMULATED" SKIMBREL_COMM="$SKIMBREL_COMM" \
    dbus-run-session -- sh "$TMP/ondemand.sh" 2>"$TMP/bus.log" ||
    { cat "$TMP/bus.log" >&2; fail "the host on demand"; }
grep -c "Activating service name='org.skimbrel.dde.Packet'" "$TMP/bus.log" | grep -qx "$(cat "$TMP/starts")" ||
    { cat "$TMP/bus.log" >&2; fail "the bus did not start the host $(cat "$TMP/starts") times"; }
grep '^e2e: ' "$TMP/bus.log" >&2 || true
grep -c "no source is named" "$TMP/bus.log" | grep -qx 1 ||
    { cat "$TMP/bus.log" >&2; fail "the replay's host did not read packet-host.conf"; }

log "removing"
dpkg_retry --purge skimbrel || fail "dpkg --purge failed"
INSTALLED=""
[ ! -e /usr/bin/skimbrel ] && [ ! -e /usr/share/skimbrel ] || fail "files left after removal"
log "ok"
