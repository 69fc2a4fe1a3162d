#!/bin/sh
# Runs the target's generators under the emulator with the build's arguments
# and compares each file with the one the native generator wrote.
# Usage: generated_identical.sh EMULATOR FONT MKFON MKHELPPIC MKICONPNG
#            ANSI_ARGS HIDPI_ARGS TOLVANE ANSI HIDPI WMF CPP PNG
set -u
[ $# -eq 13 ] || { echo "usage: generated_identical.sh (13 arguments)" >&2; exit 2; }
EMU=$1 FONT=$2 MKFON=$3 MKHELPPIC=$4 MKICONPNG=$5 ANSI_ARGS=$6 HIDPI_ARGS=$7
TMP=$(mktemp -d "${TMPDIR:-/tmp}/skimbrel-generated.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
failed=0

# NAME NATIVE EMULATED
same() {
    if [ ! -s "$3" ]; then
        echo "FAIL: $1: the emulated generator wrote nothing"
        failed=$((failed + 1))
    elif cmp -s "$2" "$3"; then
        echo "same: $1 ($(wc -c <"$2") bytes)"
    else
        echo "FAIL: $1: $(cmp -l "$2" "$3" 2>/dev/null | wc -l) bytes differ" \
            "($(wc -c <"$2") native, $(wc -c <"$3") emulated)"
        failed=$((failed + 1))
    fi
}
# shellcheck disable=SC2086
run() { "$@" || echo "FAIL: $* exited with $?"; }

run $EMU "$MKFON" "$FONT" "$TMP/tolvane.fon"
# shellcheck disable=SC2086 # EMU and the options are word lists
run $EMU "$MKFON" $ANSI_ARGS "$FONT" "$TMP/ansi-host.fon"
# shellcheck disable=SC2086 # EMU and the options are word lists
run $EMU "$MKFON" $HIDPI_ARGS "$FONT" "$TMP/tolvane-hidpi.fon"
run $EMU "$MKHELPPIC" "$TMP/helppicture.wmf" "$TMP/helppicture_data.cpp"
run $EMU "$MKICONPNG" "$TMP/skimbrel.png"

same tolvane.fon "$8" "$TMP/tolvane.fon"
same ansi-host.fon "$9" "$TMP/ansi-host.fon"
same tolvane-hidpi.fon "${10}" "$TMP/tolvane-hidpi.fon"
same helppicture.wmf "${11}" "$TMP/helppicture.wmf"
same helppicture_data.cpp "${12}" "$TMP/helppicture_data.cpp"
same "32x32 skimbrel.png" "${13}" "$TMP/skimbrel.png"
[ "$failed" -eq 0 ] || { echo "$failed of 6 generated files differ"; exit 1; }
echo "all 6 generated files are identical"
