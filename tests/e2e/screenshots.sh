#!/bin/sh
# The README's screenshot command runs and makes its four pictures (their
# pixels are for people to judge, not compared here).
# Usage: screenshots.sh SOURCE_DIR BUILD_DIR
set -eu
. "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xwininfo xprop dbus-run-session optipng
OUT=$(mktemp -d "${TMPDIR:-/tmp}/skimbrel-shots-test.XXXXXX")
trap 'rm -rf "$OUT"' EXIT
SHOTS_TRAFFIC_SECONDS=6 sh "$1/scripts/screenshots" "$OUT" "$2"
for f in main-window font-dialog wrap-17pt help-window; do
    head -c 8 "$OUT/$f.png" | od -An -c | grep -q 'P   N   G' || { echo "no picture $f.png"; exit 1; }
done
echo "screenshots: ok"
