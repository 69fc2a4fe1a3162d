#!/bin/sh
# The programs' command lines as an operator meets them, with no display:
# --help and --version answer on standard output, exit 0 and leave no file
# behind; an unknown option is one line on standard error and exit 2.
# Usage: commandline.sh BUILD_DIR
set -eu

BUILD=$(cd "$1" && pwd)
E2E_NAME=commandline
. "$(dirname "$0")/lib.sh"
outer_start cli

# A station directory and a home of their own, both empty but for the programs.
mkdir -p "$TMP/station" "$TMP/home"
cp "$BUILD/src/skimbrel" "$BUILD/host/packet-host" "$TMP/station/"

# check PROGRAM ARGS EXIT_CODE STDOUT_PATTERN STDERR_PATTERN (an empty pattern: no output)
check() {
    rc=0
    # shellcheck disable=SC2086 # $2 is the argument list
    (cd "$TMP/home" && env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
        -u QT_QPA_PLATFORM HOME="$TMP/home" XDG_DATA_HOME="$TMP/home/data" \
        XDG_CONFIG_HOME="$TMP/home/config" XDG_CACHE_HOME="$TMP/home/cache" \
        "$TMP/station/$1" $2) >"$TMP/out" 2>"$TMP/err" </dev/null || rc=$?
    [ "$rc" = "$3" ] || fail "$1 $2: exit $rc, not $3 ($(cat "$TMP/err"))"
    if [ -n "$4" ]; then
        grep -Eq -e "$4" "$TMP/out" || fail "$1 $2: stdout lacks /$4/: $(cat "$TMP/out")"
    else
        [ ! -s "$TMP/out" ] || fail "$1 $2: wrote to stdout: $(cat "$TMP/out")"
    fi
    if [ -n "$5" ]; then
        [ "$(wc -l <"$TMP/err")" = 1 ] || fail "$1 $2: stderr is not one line: $(cat "$TMP/err")"
        grep -Eq -e "$5" "$TMP/err" || fail "$1 $2: stderr lacks /$5/: $(cat "$TMP/err")"
    else
        [ ! -s "$TMP/err" ] || fail "$1 $2: wrote to stderr: $(cat "$TMP/err")"
    fi
    left=$(cd "$TMP" && find station home -mindepth 1 ! -name skimbrel ! -name packet-host)
    [ -z "$left" ] || fail "$1 $2 left files behind: $left"
}

check skimbrel --help 0 '^Usage: skimbrel \[options\]$' ''
check skimbrel -h 0 '--notify +show a desktop notification' ''
check skimbrel --version 0 '^skimbrel [0-9]+\.[0-9]+$' ''
check skimbrel "--notify --version" 0 '^skimbrel [0-9]' ''
check skimbrel --bogus 2 '' "^skimbrel: Unknown option 'bogus'\. \(see --help\)$"
check skimbrel "--bell stray" 2 '' "^skimbrel: Unexpected argument 'stray'"
check packet-host --version 0 '^packet-host [0-9]+\.[0-9]+$' ''
check packet-host --help 0 '--version' ''
check packet-host --help 0 '^Usage: packet-host \[options\]$' ''
check packet-host --bogus 2 '' "^packet-host: .*bogus"

# Both name the same version.
[ "$("$TMP/station/skimbrel" --version | cut -d' ' -f2)" = \
  "$("$TMP/station/packet-host" --version | cut -d' ' -f2)" ] || fail "versions differ"
echo "commandline: ok"
