#!/bin/sh
# Every benchmark in one command: builds what it needs, starts a private
# session bus and prints one table of ratios against baselines measured in
# the same run (bench/run.py).
#   sh bench/run.sh [--quick] [--x11] [--no-build] [--build-dir DIR]
#                   [--only GROUP[,GROUP]] [--channel-seconds S] [--window-wrapper CMD]
# --quick: small counts, a few seconds (the test suite runs it so).
# --only: some groups of rows (bench/run.py --help names them);
# --channel-seconds: the channel row's length; --window-wrapper: a command
# the window runs under (valgrind, perf record). For profiling one row.
# --x11: the windows on a private Xvfb display under openbox, as X11 windows
#        that a window manager activates, instead of Qt's offscreen platform.
set -eu
cd "$(dirname "$0")/.."
BUILD=build
QUICK=""
MORE=""
WRAP=""
BUILD_IT=1
X11=0
while [ $# -gt 0 ]; do
    case "$1" in
    --quick) QUICK=--quick ;;
    --no-build) BUILD_IT=0 ;;
    --x11) X11=1 ;;
    --build-dir) BUILD="$2"; shift ;;
    --only | --channel-seconds) MORE="$MORE $1 $2"; shift ;;
    --window-wrapper) WRAP="$2"; shift ;;
    *) echo "usage: sh bench/run.sh [--quick] [--x11] [--no-build] [--build-dir DIR] [--only GROUP[,GROUP]] [--channel-seconds S] [--window-wrapper CMD]" >&2; exit 2 ;;
    esac
    shift
done
if [ "$BUILD_IT" = 1 ]; then
    [ -f "$BUILD/build.ninja" ] ||
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD" --target bench_core bench_feed bench_bareclient bench_window \
        packet-host tolvane_fon >/dev/null
fi
if [ "$X11" = 1 ]; then
    . scripts/xdisplay.sh
    TMP=$(mktemp -d "${TMPDIR:-/tmp}/skimbrel-bench.XXXXXX")
    XVFB=""
    WM=""
    cleanup() {
        [ -z "$WM" ] || kill "$WM" 2>/dev/null || true
        [ -z "$XVFB" ] || kill "$XVFB" 2>/dev/null || true
        rm -rf "$TMP"
    }
    trap cleanup EXIT
    trap 'exit 1' INT TERM
    start_xvfb "$TMP" || { echo "bench: Xvfb did not start" >&2; exit 1; }
    start_openbox "$TMP/openbox.log" || { echo "bench: openbox did not start" >&2; exit 1; }
    QT_QPA_PLATFORM=xcb
fi
# The windows draw on Qt's offscreen platform unless a display is chosen.
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export QT_QPA_PLATFORM
# QUICK and MORE are lists of words, split on purpose.
# shellcheck disable=SC2086
dbus-run-session --config-file=tests/testbus.conf -- python3 bench/run.py --build "$BUILD" $QUICK $MORE --window-wrapper "$WRAP" 2>&1
