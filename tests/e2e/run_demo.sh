#!/bin/sh
# The README's run command, as a new user meets it: the installed station's
# run-demo, started from another directory with no session bus. The first
# start shows only the first-run message; the second links to the demo host
# and shows live traffic holding a watched callsign.
# Usage: run_demo.sh BUILD_DIR
set -eu

BUILD=$(cd "$1" && pwd)
for tool in Xvfb openbox xdotool xprop dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skip: $tool missing"; exit 77; }
done
. "$(dirname "$0")/../../scripts/xdisplay.sh"

log() { echo "e2e: $*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

TMP=$(mktemp -d "${TMPDIR:-/tmp}/skimbrel-demo.XXXXXX")
XVFB=""
WM=""
DEMO=""
cleanup() {
    stop_children "$DEMO" "$WM" "$XVFB"
    rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

cmake --install "$BUILD" --prefix "$TMP/station" >/dev/null
start_xvfb "$TMP" || fail "Xvfb did not start"
start_openbox "$TMP/openbox.log" || fail "openbox did not start"

visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window "$1")" ]; }

# As demo.sh starts it: by a path relative to another directory, with no
# bus of the user's own.
(cd "$TMP" && unset DBUS_SESSION_BUS_ADDRESS && QT_QPA_PLATFORM=xcb \
    exec sh station/run-demo) >"$TMP/run-demo.log" 2>&1 &
DEMO=$!

wait_for 30 has_window SKIMBREL || fail "no first-run message ($(cat "$TMP/run-demo.log"))"
xdotool windowactivate --sync "$(visible_window SKIMBREL)" key --clearmodifiers Return
wait_for 30 has_window "Skimbrel V1.02" || fail "second start shows no main window"
# A failed link would put its message over the window.
sleep 1
! has_window SKIMBREL || fail "the link to the demo host failed"

WIN=$(visible_window "Skimbrel V1.02")
xdotool windowactivate --sync "$WIN"
xdotool type --delay 40 Q0XYZ
xdotool key --clearmodifiers alt+s
wait_for 10 has_window "'Q0XYZ'  -:Is Being Watched For By Skimbrel V1.02" ||
    fail "Set did not start the watch"
# Q0XYZ-9 is the demo's busiest station; what arrived shows in a capture.
WIN=$(visible_window "'Q0XYZ'  -:Is Being Watched For By Skimbrel V1.02")
n=0
while :; do
    n=$((n + 1))
    [ "$n" -le 15 ] || fail "no traffic holding Q0XYZ arrived"
    sleep 2
    xdotool windowactivate --sync "$WIN" key --clearmodifiers alt+a
    wait_for 20 has_window "Save To File" || fail "no Save As dialog"
    xdotool windowactivate --sync "$(visible_window "Save To File")"
    sleep 0.3
    xdotool type --delay 30 "seen$n"
    xdotool key --clearmodifiers Return
    wait_for 20 test -f "$TMP/station/text/seen$n" || fail "capture seen$n not written"
    wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Save To File\$'" ||
        fail "dialog stayed open"
    ! grep -q Q0XYZ "$TMP/station/text/seen$n" || break
done

xdotool windowactivate --sync "$WIN" key --clearmodifiers Escape
wait_for 20 sh -c "! kill -0 $DEMO" || fail "run-demo did not end after ESC"
wait "$DEMO" || fail "run-demo failed: $(cat "$TMP/run-demo.log")"
DEMO=""
[ -f "$TMP/station/skimbrel.ini" ] || fail "no settings file"
log "pass: $(grep -c Q0XYZ "$TMP/station/text/seen$n") lines holding Q0XYZ"
