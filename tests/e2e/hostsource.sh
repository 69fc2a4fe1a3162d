#!/bin/sh
# The host's source as an operator meets it, with Skimbrel linked to the
# host that the session bus started for it (its service file) under Xvfb,
# openbox and dunst: packet-host.conf names a KISS TNC that does not listen,
# so the caption ends in " (no source)" within 10 s and one notification
# tells the loss (packet-host --status: 3); the test TNC starts on that port,
# the caption is as it was, a frame is shown and the notification is
# replaced (--status: 0); the TNC stops and the word is back. Then
# packet-host --replace --replay LOG takes the name: the started host ends,
# and Skimbrel shows the replay's hits with no message and no restart. With
# no host left, --status says 4.
#   hostsource.sh BUILD_DIR BUS_CONF   the built station; the bus reads
#       BUS_CONF, which names the built packet-host's service file
#   hostsource.sh --inner              inside package.sh's run, on its bus and
#       display, with SKIMBREL, PACKET_HOST, CONF, TEXT_DIR, TMP, SRC and
#       BUS_LOG set (the installed programs)
set -eu

E2E_LOGS="skimbrel-source.log replacer.log dunst.log"
. "$(dirname "$0")/lib.sh"

if [ "${1:-}" != --inner ]; then
    BUILD=$(cd "$1" && pwd)
    BUS_CONF=$2
    need_tools Xvfb openbox xdotool xprop dbus-run-session dbus-send dbus-monitor dunst dunstctl \
        python3
    outer_start hostsource
    install_station
    printf 'TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=\r\n' \
        >"$TMP/station/skimbrel.ini"
    start_xvfb "$TMP" || fail "Xvfb did not start or does not answer"
    # The host that the bus starts reads this packet-host.conf.
    export XDG_CONFIG_HOME="$TMP/config"
    SRC=$(cd "$E2E_HERE/../.." && pwd)
    BUS_LOG=$TMP/bus.log START_WM=1 SKIMBREL=$TMP/station/skimbrel
    PACKET_HOST=$BUILD/host/packet-host TEXT_DIR=$TMP/station/text
    CONF=$XDG_CONFIG_HOME/packet-host/packet-host.conf
    export SRC TMP BUS_LOG START_WM SKIMBREL PACKET_HOST TEXT_DIR CONF
    dbus-run-session --config-file="$BUS_CONF" -- sh "$0" --inner 2>"$TMP/bus.log" ||
        { grep -v '^   ' "$TMP/bus.log" | tail -n 60 >&2; exit 1; }
    grep '^e2e: ' "$TMP/bus.log" >&2
    exit 0
fi

# Inner part: on a private bus that starts packet-host, with a display.
export QT_QPA_PLATFORM=xcb
PIDS=""
# shellcheck disable=SC2086 # PIDS is a list
trap 'stop_children $PIDS' EXIT
host_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.skimbrel.dde.Packet 2>/dev/null |
        awk '/uint32/ { print $2 }'
}
# status_is CODE: packet-host --status exits with CODE; its output in status.out.
status_is() {
    _rc=0
    "$PACKET_HOST" --status >"$TMP/status.out" 2>&1 || _rc=$?
    [ "$_rc" = "$1" ] || { cat "$TMP/status.out" >&2; fail "--status exited $_rc, not $1"; }
}
# The source's notifications so far: "summary replaces-id" a line.
source_calls() {
    python3 - "$TMP/notify-calls.log" <<'PY'
import re, sys
calls = [c for c in open(sys.argv[1]).read().split("method call")[1:] if "member=Notify" in c]
for c in calls:
    strings = re.findall(r'string "(.*?)"\n', c, re.S)
    if "source" in strings[2]:
        print(strings[2], re.search(r"uint32 (\d+)", c).group(1), "|", strings[3])
PY
}

if [ -n "${START_WM:-}" ]; then
    start_openbox "$TMP/openbox-source.log" || fail "openbox did not start"
    PIDS="$PIDS $WM"
fi
! on_bus org.skimbrel.dde.Packet || fail "a host runs before the test"
cat >"$TMP/dunstrc" <<'RC'
[global]
    monitor = 0
    follow = none
    history_length = 50
[urgency_normal]
    timeout = 0
RC
dunst -config "$TMP/dunstrc" >"$TMP/dunst.log" 2>&1 &
PIDS="$PIDS $!"
wait_for 20 on_bus org.freedesktop.Notifications || fail "dunst did not come on the bus"
dbus-monitor --session "interface='org.freedesktop.Notifications'" >"$TMP/notify-calls.log" 2>&1 &
PIDS="$PIDS $!"

# packet-host.conf names a TNC on a port that nothing listens on.
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$(dirname "$CONF")"
printf '# the test: a TNC that is not there yet\nkiss = 127.0.0.1:%s\n' "$PORT" >"$CONF"

"$SKIMBREL" --notify --log heard.txt >"$TMP/skimbrel-source.log" 2>&1 &
SK=$!
PIDS="$PIDS $SK"
wait_for 30 has_window 'Skimbrel V1.02( \(no source\))?' || fail "no main window"
wait_for 10 has_window 'Skimbrel V1.02 \(no source\)' || fail "the caption did not end in (no source) within 10 s"
OLD=$(host_pid)
[ -n "$OLD" ] || fail "no host on the bus"
status_is 3
log "no TNC: the caption ends in (no source); --status: 3"
grep -q "^source: KISS 127.0.0.1:$PORT\$" "$TMP/status.out" || fail "--status names no source: $(cat "$TMP/status.out")"
grep -q '^state: lost since .*no TNC' "$TMP/status.out" || fail "--status: $(cat "$TMP/status.out")"
WIN=$(visible_window 'Skimbrel V1.02 \(no source\)')
xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || true
xdotool type --delay 40 Q0XYZ
xdotool key --clearmodifiers alt+s
WATCHED="'Q0XYZ'  -:Is Being Watched For By Skimbrel V1.02"
wait_for 10 has_window "$WATCHED \\(no source\\)" || fail "the watch's caption lost the word"
wait_for 10 sh -c '[ "$(dunstctl count displayed)" = 1 ]' || fail "no notification of the loss"

# The TNC comes: the caption is as it was, a frame shows, the notification
# is replaced.
python3 "$SRC/tests/e2e/kisstnc.py" "$PORT" >"$TMP/tnc.out" 2>&1 &
TNC=$!
PIDS="$PIDS $TNC"
wait_for 10 grep -q listening "$TMP/tnc.out" || fail "the test TNC did not listen"
# The host tries again after 2, 4, 8, ... s.
wait_for 90 has_window "$WATCHED" || fail "the caption did not come back"
wait_for 20 grep -q 'kiss test frame' "$TEXT_DIR/heard.txt" || fail "no frame shown"
status_is 0
grep -q '^clients linked: 1$' "$TMP/status.out" && grep -q 'skimbrel.*txtDDE, statusDDE' "$TMP/status.out" ||
    fail "--status does not list skimbrel: $(cat "$TMP/status.out")"
wait_for 10 sh -c "[ \"\$(grep -c 'Skimbrel: the host' \"$TMP/notify-calls.log\")\" = 2 ]" || fail "no replacement"
source_calls >"$TMP/source-calls"
sed -n 1p "$TMP/source-calls" | grep -q "^Skimbrel: the host has lost its source 0 | KISS 127.0.0.1:$PORT: no TNC" ||
    fail "the loss notification: $(cat "$TMP/source-calls")"
sed -n 2p "$TMP/source-calls" | grep -q "^Skimbrel: the host's source is back [1-9][0-9]* | KISS 127.0.0.1:$PORT: connected" ||
    fail "the replacement: $(cat "$TMP/source-calls")"
[ "$(dunstctl count displayed)" = 1 ] || fail "$(dunstctl count displayed) notifications shown, not 1"

log "the TNC: the caption as it was, a frame shown, the notification replaced; --status: 0"

# The TNC goes: the word is back.
kill "$TNC"
wait_for 20 has_window "$WATCHED \\(no source\\)" || fail "the caption did not say (no source) again"

# --replace takes the name from the bus-started host, which ends; Skimbrel
# links to the new host by itself and shows its hits.
printf 'Fm Q0XYZ-9 To APRS <UI>: replayed by the new host\r\nFm Q1ABC To ID <UI>:\r\n' >"$TMP/replay.log"
"$PACKET_HOST" --replace --replay "$TMP/replay.log" --loop --rate 5 >"$TMP/replacer.log" 2>&1 &
NEW=$!
PIDS="$PIDS $NEW"
wait_for 20 sh -c "! kill -0 $OLD 2>/dev/null" || fail "the started host did not end"
grep -q 'another host has taken org.skimbrel.dde.Packet (--replace); ending' "$BUS_LOG" ||
    fail "the started host did not say why it ended"
wait_for 20 grep -q 'replayed by the new host' "$TEXT_DIR/heard.txt" || fail "the replay's hits not shown"
wait_for 10 has_window "$WATCHED" || fail "the caption is not as it was"
kill -0 "$SK" || fail "skimbrel ended"
! has_window SKIMBREL || fail "a message box"
[ "$(host_pid)" = "$NEW" ] || fail "the new host does not own the name"

kill "$NEW"
wait_for 20 sh -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.skimbrel.dde.Packet | grep -q "boolean true"' ||
    fail "the new host did not end"
log "--replace: the started host ended, the replay's hits shown"
status_is 4
xdotool windowactivate --sync "$(visible_window "$WATCHED \\(no link\\)")" key --clearmodifiers Escape ||
    fail "no (no link) caption"
wait_for 20 sh -c "! kill -0 $SK 2>/dev/null" || fail "skimbrel did not end on ESC"
log "ok"
