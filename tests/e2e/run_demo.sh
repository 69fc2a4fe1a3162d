#!/bin/sh
# The README's run command, as a new user meets it: the installed station's
# run-demo, started from another directory with no session bus. The first
# start shows only the first-run message; the second links to the demo host
# and shows live traffic holding a watched callsign.
# Usage: run_demo.sh BUILD_DIR
set -eu

BUILD=$(cd "$1" && pwd)
. "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xprop dbus-run-session

outer_start demo
STATION=$TMP/station
WM=""
DEMO=""
outer_cleanup_more() { stop_children "$DEMO" "$WM"; }
install_station
start_xvfb "$TMP" || fail "Xvfb did not start"
start_openbox "$TMP/openbox.log" || fail "openbox did not start"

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
    capture "seen$n"
    ! grep -q Q0XYZ "$TMP/station/text/seen$n" || break
done

xdotool windowactivate --sync "$WIN" key --clearmodifiers Escape
wait_for 20 sh -c "! kill -0 $DEMO" || fail "run-demo did not end after ESC"
wait "$DEMO" || fail "run-demo failed: $(cat "$TMP/run-demo.log")"
DEMO=""
[ -f "$TMP/station/skimbrel.ini" ] || fail "no settings file"
log "pass: $(grep -c Q0XYZ "$TMP/station/text/seen$n") lines holding Q0XYZ"
