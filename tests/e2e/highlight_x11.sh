#!/bin/sh
# tst_highlight on a private Xvfb display: the reverse-video cells as the X
# server holds them, at two font sizes, wrapped and not.
# Usage: highlight_x11.sh BUILD_DIR
set -eu
. "$(dirname "$0")/lib.sh"
need_tools Xvfb xprop dbus-run-session
outer_start highlight
start_xvfb "$TMP" || { echo "Xvfb did not start: $(cat "$TMP/xvfb.log")"; exit 1; }
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
# A private bus, as the program has on a desktop: without one, Qt's
# accessibility bridge on xcb looks for the session bus and fails.
QT_QPA_PLATFORM=xcb dbus-run-session --config-file="$E2E_HERE/../testbus.conf" -- \
    "$1/tests/monitor/tst_highlight"
