#!/bin/sh
# The main window on X11 (Xvfb and openbox), as the installed station starts:
# its WM_CLASS is the one the desktop entry names in StartupWMClass, so that
# docks and task bars match the window to its entry; and a settings file
# that places it off the screen brings it up wholly on the screen, at the
# nearest place, which the exit writes back.
#   window_x11.sh SOURCE_DIR BUILD_DIR
set -eu
SRC=$(cd "$1" && pwd)
BUILD=$(cd "$2" && pwd)
E2E_LOGS=skimbrel.log
. "$SRC/tests/e2e/lib.sh"
need_tools Xvfb openbox xprop xdotool xwininfo dbus-run-session dbus-send

if [ "${E2E_INNER:-}" = "" ]; then
    outer_start window
    install_station
    start_xvfb "$TMP" || fail "Xvfb did not start"
    run_inner "$@"
fi

inner_start
inner_x11
# Far beyond the 1280 x 1024 screen, as a file from a larger desktop leaves it.
printf 'TOP=60000\r\nLEFT=90000\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=11\r\n' \
    >"$STATION/skimbrel.ini"
(cd "$STATION" && exec ./packet-host --demo) >"$TMP/packet-host.log" 2>&1 &
PIDS="$PIDS $!"
wait_for 20 host_on_bus || fail "packet-host did not come on the bus"
(cd "$STATION" && exec ./skimbrel) >"$TMP/skimbrel.log" 2>&1 &
SK=$!
PIDS="$PIDS $SK"
window() { xdotool search --onlyvisible --name '^Skimbrel V1.02$' 2>/dev/null | head -n 1; }
wait_for 20 sh -c "xdotool search --onlyvisible --name '^Skimbrel V1.02\$'" || fail "no main window"
WIN=$(window)

CLASS=$(xprop -id "$WIN" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
ENTRY=$(sed -n 's/^StartupWMClass=//p' "$SRC/data/org.skimbrel.Skimbrel.desktop")
echo "WM_CLASS class: $CLASS; StartupWMClass: $ENTRY"
[ -n "$CLASS" ] && [ "$CLASS" = "$ENTRY" ] || fail "WM_CLASS $CLASS, desktop entry $ENTRY"

# The frame's corner, as the window manager has it: against the screen's far
# corner, 497 x 227 pixels from it.
frame_corner() {
    frame=$(xwininfo -id "$WIN" -frame 2>/dev/null || true)
    x=$(echo "$frame" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$frame" | sed -n 's/.*Absolute upper-left Y: *//p')
    # xwininfo -frame gives the client's corner; the frame lies around it.
    extents=$(xprop -id "$WIN" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p')
    left=$(echo "$extents" | cut -d, -f1 | tr -d ' ')
    top=$(echo "$extents" | cut -d, -f3 | tr -d ' ')
    echo "$((x - left)),$((y - top))"
}
on_the_corner() { [ "$(frame_corner)" = "783,797" ]; }
wait_for 20 on_the_corner || fail "the window's frame is at $(frame_corner), not 783,797"
xdotool windowactivate --sync "$WIN" key --clearmodifiers Escape
wait_for 20 sh -c "! kill -0 $SK" || fail "skimbrel did not end"
printf 'TOP=11955\r\nLEFT=11745\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=11\r\n' \
    >"$TMP/expected.ini"
cmp "$TMP/expected.ini" "$STATION/skimbrel.ini" ||
    fail "written: $(od -c "$STATION/skimbrel.ini")"
echo "e2e: ok"
