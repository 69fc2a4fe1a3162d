#!/bin/sh
# Without a window system that can start, skimbrel says so in one line on
# stderr and ends with status 1, instead of Qt's abort; offscreen still runs.
#   windowsystem.sh BUILD_DIR
set -u
BUILD=$(cd "$1" && pwd)
. "$(dirname "$0")/lib.sh"
outer_start windowsystem
install_station || exit 1
SK=$TMP/station/skimbrel
failed=0
# expect NAME STATUS WORD ENV...: skimbrel under ENV ends with STATUS and one
# line on stderr that holds WORD.
expect() {
    name=$1 status=$2 word=$3
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 20 "$SK" >"$TMP/out" 2>"$TMP/err"
    got=$?
    lines=$(grep -c . "$TMP/err")
    if [ "$got" != "$status" ] || [ "$lines" != 1 ] || ! grep -q -- "$word" "$TMP/err"; then
        echo "FAIL $name: status $got, $lines lines:"
        cat "$TMP/err"
        failed=1
    else
        echo "ok $name: $(cat "$TMP/err")"
    fi
}
expect "no display at all" 1 "neither DISPLAY nor WAYLAND_DISPLAY"
expect "X11 asked for, no display" 1 "no display" QT_QPA_PLATFORM=xcb
expect "a plugin that is not there" 1 '"nosuch"' QT_QPA_PLATFORM=nosuch DISPLAY=:0
# A display that nobody serves: Qt's plugin itself fails to start.
expect "a display that does not answer" 1 "could start" QT_QPA_PLATFORM=xcb DISPLAY=:4711
expect "a Wayland socket that is not there" 1 "could start" QT_QPA_PLATFORM=wayland \
    WAYLAND_DISPLAY="$TMP/no-such-socket" XDG_RUNTIME_DIR="$TMP"
# Offscreen needs no display: the program starts (and stops at its first-run
# message, which nobody answers here).
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen timeout 3 "$SK" >/dev/null 2>&1
got=$?
if [ "$got" = 124 ]; then echo "ok offscreen: runs"; else echo "FAIL offscreen: status $got"; failed=1; fi
exit $failed
