#!/bin/sh
# tst_highlight on a private Xvfb display: the reverse-video cells as the X
# server holds them, at two font sizes, wrapped and not.
# Usage: highlight_x11.sh BUILD_DIR
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/xdisplay.sh"
command -v Xvfb >/dev/null 2>&1 || { echo "skip: Xvfb missing"; exit 77; }
command -v xprop >/dev/null 2>&1 || { echo "skip: xprop missing"; exit 77; }
command -v dbus-run-session >/dev/null 2>&1 || { echo "skip: dbus-run-session missing"; exit 77; }
TMP=$(mktemp -d "${TMPDIR:-/tmp}/skimbrel-highlight.XXXXXX")
XVFB=""
trap 'stop_children "$XVFB"; rm -rf "$TMP"' EXIT
trap 'exit 1' INT TERM
start_xvfb "$TMP" || { echo "Xvfb did not start: $(cat "$TMP/xvfb.log")"; exit 1; }
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
# A private bus, as the program has on a desktop: without one, Qt's
# accessibility bridge on xcb looks for the session bus and fails.
QT_QPA_PLATFORM=xcb dbus-run-session --config-file="$ROOT/tests/testbus.conf" -- \
    "$1/tests/monitor/tst_highlight"
