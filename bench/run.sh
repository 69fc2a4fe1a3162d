#!/bin/sh
# Every benchmark in one command: builds what it needs, starts a private
# session bus and prints one table of ratios against baselines measured in
# the same run (bench/run.py).
#   sh bench/run.sh [--quick] [--no-build] [--build-dir DIR]
# --quick: small counts, a few seconds (the test suite runs it so).
set -eu
cd "$(dirname "$0")/.."
BUILD=build
QUICK=""
BUILD_IT=1
while [ $# -gt 0 ]; do
    case "$1" in
    --quick) QUICK=--quick ;;
    --no-build) BUILD_IT=0 ;;
    --build-dir) BUILD="$2"; shift ;;
    *) echo "usage: sh bench/run.sh [--quick] [--no-build] [--build-dir DIR]" >&2; exit 2 ;;
    esac
    shift
done
if [ "$BUILD_IT" = 1 ]; then
    [ -f "$BUILD/build.ninja" ] ||
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD" --target bench_core bench_feed bench_bareclient bench_window \
        packet-host tolvane_fon >/dev/null
fi
# The windows draw on Qt's offscreen platform unless a display is chosen.
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export QT_QPA_PLATFORM
exec dbus-run-session -- python3 bench/run.py --build "$BUILD" $QUICK 2>&1
