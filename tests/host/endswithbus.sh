#!/bin/sh
# packet-host ends, with one status line, when its session bus goes away, as
# at the end of a session: a host that the bus started must not outlive it.
# Usage: endswithbus.sh PACKET_HOST BUS_CONFIG
set -eu
TMP=$(mktemp -d "${TMPDIR:-/tmp}/skimbrel-endswithbus.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
# The bus ends as soon as this inner script has seen the host serve.
dbus-run-session --config-file="$2" -- sh -c '
    "$1" --demo 2>"$2/host.log" &
    echo $! >"$2/pid"
    i=0
    until grep -q "serving" "$2/host.log"; do
        i=$((i + 1)); [ "$i" -lt 200 ] || exit 1; sleep 0.05
    done' sh "$1" "$TMP" || { cat "$TMP/host.log"; echo "FAIL: the host did not serve"; exit 1; }
pid=$(cat "$TMP/pid")
# A minute: an emulated host on a loaded machine may take a while to see it.
i=0
while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -lt 1200 ] || { kill "$pid"; echo "FAIL: the host outlived its bus"; exit 1; }
    sleep 0.05
done
cat "$TMP/host.log"
[ "$(grep -c 'the session bus has gone' "$TMP/host.log")" = 1 ] || { echo "FAIL: no status line"; exit 1; }
echo "ok"
