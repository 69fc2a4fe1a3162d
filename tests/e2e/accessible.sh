#!/bin/sh
# End-to-end test of what an assistive technology reads: the installed
# station under Xvfb on a private session bus, with the AT-SPI bus and
# registry of Debian's at-spi2-core, and Qt's bridge on as a screen reader
# would have it. accessible.py sets the watch through AT-SPI, feeds a burst
# of arrivals to packet-host --stdin, and reads both views: the covered one
# (the non-wrapping view under the wrapping one) must hold the same text as
# the shown one.
# Options after BUILD_DIR go to skimbrel (--highlight: the marks must leave
# the text and its attributes as they are).
#   accessible.sh BUILD_DIR [SKIMBREL_OPTION...]
set -eu

BUILD=$(cd "$1" && pwd)
E2E_LOGS="skimbrel.log packet-host.log atspi.log"
. "$(dirname "$0")/lib.sh"
LAUNCHER=/usr/libexec/at-spi-bus-launcher
need_tools Xvfb xprop dbus-run-session dbus-send
[ -x "$LAUNCHER" ] || skip "at-spi2-core missing"
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' \
    2>/dev/null || skip "gir1.2-atspi-2.0 or python3-gi missing"

if [ "${E2E_INNER:-}" = "" ]; then
    outer_start accessible
    install_station
    start_xvfb "$TMP" || fail "Xvfb did not start or does not answer"
    run_inner "$@"
fi

# Inner part: on the private bus.
inner_start

# The AT-SPI bus lives under the runtime directory; CI has none.
export XDG_RUNTIME_DIR="$TMP/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
# The test bus starts no services: the launcher is started here, before
# Skimbrel, whose bridge looks for it at startup.
"$LAUNCHER" >"$TMP/atspi.log" 2>&1 &
PIDS="$PIDS $!"
wait_for 20 on_bus org.a11y.Bus || fail "the AT-SPI bus did not come up"

# The wrapping view shown over the non-wrapping one (WORD_WRAP=FALSE).
printf 'TOP=1500\r\nLEFT=1500\r\nHEIGHT=4500\r\nWIDTH=9000\r\nWORD_WRAP=FALSE\r\nFONT_SIZE=\r\n' \
    >"$STATION/skimbrel.ini"
start_fed_host

shift
(cd "$STATION" && exec ./skimbrel "$@") >"$TMP/skimbrel.log" 2>&1 &
PIDS="$PIDS $!"

/usr/bin/python3 "$E2E_HERE/accessible.py" "$TMP/feed" "$@" || fail "what the views said over AT-SPI"
log "ok"
