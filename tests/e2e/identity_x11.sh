#!/bin/sh
# On X11 the main window's WM_CLASS is the one the desktop entry names in
# StartupWMClass, so that docks and task bars match the window to its entry.
#   identity_x11.sh SOURCE_DIR BUILD_DIR
set -eu
SRC=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
for tool in Xvfb xprop xdotool dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
fail() { echo "e2e: FAIL: $*" >&2; exit 1; }
. "$SRC/scripts/xdisplay.sh"

if [ "${E2E_INNER:-}" = "" ]; then
    TMP=$(mktemp -d "${TMPDIR:-/tmp}/skimbrel-identity.XXXXXX")
    XVFB=""
    trap '[ -z "$XVFB" ] || kill "$XVFB" 2>/dev/null || true; rm -rf "$TMP"' EXIT
    trap 'exit 1' INT TERM
    cmake --install "$BUILD" --prefix "$TMP/station" >/dev/null
    start_xvfb "$TMP" || fail "Xvfb did not start"
    E2E_INNER=1 E2E_TMP="$TMP" dbus-run-session --config-file="$SRC/tests/testbus.conf" -- sh "$0" "$@"
    exit $?
fi

TMP=$E2E_TMP
STATION=$TMP/station
export QT_QPA_PLATFORM=xcb
printf 'TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=\r\n' \
    >"$STATION/skimbrel.ini"
host_on_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.skimbrel.dde.Packet | grep -q 'boolean true'
}
(cd "$STATION" && exec ./packet-host --demo) >"$TMP/packet-host.log" 2>&1 &
HOST=$!
(cd "$STATION" && exec ./skimbrel) >"$TMP/skimbrel.log" 2>&1 &
SK=$!
trap 'kill $SK $HOST 2>/dev/null || true' EXIT
wait_for 20 host_on_bus || fail "packet-host did not come on the bus"
window() { xdotool search --name '^Skimbrel V1.02$' 2>/dev/null | head -n 1; }
wait_for 20 sh -c "xdotool search --name '^Skimbrel V1.02\$'" ||
    fail "no main window ($(cat "$TMP/skimbrel.log"))"
CLASS=$(xprop -id "$(window)" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
ENTRY=$(sed -n 's/^StartupWMClass=//p' "$SRC/data/org.skimbrel.Skimbrel.desktop")
echo "WM_CLASS class: $CLASS; StartupWMClass: $ENTRY"
[ -n "$CLASS" ] && [ "$CLASS" = "$ENTRY" ] || fail "WM_CLASS $CLASS, desktop entry $ENTRY"
