#!/bin/sh
# End-to-end test of skimbrel --notify under Xvfb and openbox, on a private
# session bus, fed by packet-host --stdin through a pipe.
#   notify.sh BUILD_DIR daemon     a real notification daemon (dunst) on the bus:
#       a hit while another window is active is one notification with the
#       right summary and body; a burst updates it in place; a hit while
#       Skimbrel is active tells nothing; the notification's default action
#       brings the minimized main window back and activates it; a hit after
#       the close, within the 30 s, shows the same notification again.
#   notify.sh BUILD_DIR noservice  a bus that can start no service, with --bell
#       as well: one status line, and the watch goes on.
#   notify.sh BUILD_DIR linklost  dunst again; the host killed while watching:
#       the caption gains " (no link)" within 5 s and one notification says
#       the link is lost, with Skimbrel active; a new host links, the caption
#       is as it was, the notification is replaced, and the next hit shows.
set -eu

BUILD=$(cd "$1" && pwd)
MODE=$2
E2E_LOGS="skimbrel.log packet-host.log dunst.log notify-calls.log"
. "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xprop xwininfo xmessage dbus-run-session dbus-send python3
[ "$MODE" = noservice ] || need_tools dunst dunstctl dbus-monitor

if [ "${E2E_INNER:-}" = "" ]; then
    outer_start notify
    install_station
    start_xvfb "$TMP" || fail "Xvfb did not start or does not answer"
    if [ "$MODE" = noservice ]; then
        # A session bus without service directories: dunst's package installs
        # an activation file that the standard ones would find.
        cat >"$TMP/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$TMP</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
        E2E_BUS_CONF=$TMP/bus.conf
    fi
    run_inner "$BUILD" "$MODE"
fi

# Inner part: on the private bus.
inner_start
inner_x11

active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *//p'; }
# is_active ID: the window manager has made window ID (decimal) the active one.
is_active() { [ "$(printf '0x%x' "$1")" = "$(active_window)" ]; }

if [ "$MODE" != noservice ]; then
    cat >"$TMP/dunstrc" <<'RC'
[global]
    monitor = 0
    follow = none
    markup = full
    format = "%s\n%b"
    history_length = 50
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
RC
    dunst -config "$TMP/dunstrc" >"$TMP/dunst.log" 2>&1 &
    PIDS="$PIDS $!"
    # Asked before it owns its name, dunstctl would have the bus start another.
    wait_for 20 on_bus org.freedesktop.Notifications || fail "dunst did not come on the bus"
    dbus-monitor --session "interface='org.freedesktop.Notifications'" \
        >"$TMP/notify-calls.log" 2>&1 &
    PIDS="$PIDS $!"
fi

# Another window for the operator to be at.
xmessage -xrm '*input: true' -name other -title other "the operator is elsewhere" >/dev/null 2>&1 &
PIDS="$PIDS $!"
wait_for 20 has_window other || fail "no other window"
OTHER=$(visible_window other)

# The station as an operator left it: the settings file of a first run.
printf 'TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=\r\n' \
    >"$STATION/skimbrel.ini"

# The host reads the pipe; fd 3 keeps it open for the whole test.
start_fed_host

# Without a service, the bell as well: the two combine.
if [ "$MODE" = noservice ]; then set -- --notify --bell; else set -- --notify; fi
(cd "$STATION" && exec ./skimbrel "$@") >"$TMP/skimbrel.log" 2>&1 &
SKIMBREL=$!
PIDS="$PIDS $SKIMBREL"
wait_for 20 has_window "Skimbrel V1.02" || fail "main window not shown ($(cat "$TMP/skimbrel.log"))"
WIN=$(visible_window "Skimbrel V1.02")
activate "$WIN"
xdotool type --delay 40 Q1ABC
xdotool key --clearmodifiers alt+s
CAPTION="'Q1ABC'  -:Is Being Watched For By Skimbrel V1.02"
wait_for 10 has_window "$CAPTION" || fail "Set did not start the watch"

if [ "$MODE" = noservice ]; then
    wait_for 20 grep -q notification "$TMP/skimbrel.log" || fail "no status line: $(cat "$TMP/skimbrel.log")"
    activate "$OTHER"
    wait_for 10 is_active "$OTHER" || fail "the other window did not become active"
# Qt takes a focus-out for deactivation only when no focus-in follows within
# some 400 ms.
sleep 1.5
    feed "fm Q1ABC to APRS ctl UI^ pid F0 first"
    feed "fm Q5BBS to Q0XYZ ctl I00^ pid F0 not watched"
    feed "fm Q1ABC-7 to APRS ctl UI^ pid F0 second"
    sleep 2
    kill -0 "$SKIMBREL" || fail "skimbrel ended: $(cat "$TMP/skimbrel.log")"
    capture seen.txt
    tr -d '\r' <"$STATION/text/seen.txt" >"$TMP/seen"
    grep -q 'Q1ABC to APRS ctl UI^ pid F0 first' "$TMP/seen" || fail "first hit not shown"
    grep -q 'Q1ABC-7 to APRS ctl UI^ pid F0 second' "$TMP/seen" || fail "second hit not shown"
    ! grep -q 'not watched' "$TMP/seen" || fail "an arrival without the watched text was shown"
    [ "$(grep -c notification "$TMP/skimbrel.log")" = 1 ] ||
        fail "not one status line: $(cat "$TMP/skimbrel.log")"
    log "status line: $(cat "$TMP/skimbrel.log")"
    log "ok"
    exit 0
fi

# notify_calls: how many Notify calls went over the bus.
notify_calls() { grep -c 'member=Notify' "$TMP/notify-calls.log" || true; }
displayed() { dunstctl count displayed; }

if [ "$MODE" = linklost ]; then
    # Told whether or not Skimbrel is active: here it is.
    is_active "$WIN" || fail "Skimbrel is not the active window"
    kill -9 "$HOST"
    NOLINK="$CAPTION \\(no link\\)"
    wait_for 5 has_window "$NOLINK" || fail "no '(no link)' in the caption within 5 s"
    wait_for 10 sh -c '[ "$(dunstctl count displayed)" = 1 ]' || fail "no notification of the loss"
    grep -q 'is lost; waiting for the host' "$TMP/skimbrel.log" || fail "no status line"
    # A new host on a new pipe.
    mkfifo "$TMP/feed2"
    (cd "$STATION" && exec ./packet-host --stdin) <"$TMP/feed2" >>"$TMP/packet-host.log" 2>&1 &
    PIDS="$PIDS $!"
    exec 3>"$TMP/feed2"
    wait_for 20 has_window "$CAPTION" || fail "the caption did not come back"
    has_window "$NOLINK" && fail "the caption still says no link"
    grep -q 'is back' "$TMP/skimbrel.log" || fail "no status line for the link back"
    activate "$OTHER"
    wait_for 10 is_active "$OTHER" || fail "the other window did not become active"
    sleep 1.5
    feed "fm Q1ABC to APRS ctl UI^ pid F0 after the new host"
    wait_for 10 grep -q 'after the new host' "$TMP/notify-calls.log" || fail "the hit was not told"
    capture linked.txt
    grep -q 'after the new host' "$STATION/text/linked.txt" || fail "the hit after relinking not shown"
    python3 - "$TMP/notify-calls.log" <<'PY' || fail "the link's notifications are wrong"
import re, sys
calls = [c for c in open(sys.argv[1]).read().split("method call")[1:] if "member=Notify" in c]
def summary(c): return re.findall(r'string "(.*?)"\n', c, re.S)[2]
told = [(summary(c), re.search(r"uint32 (\d+)", c).group(1)) for c in calls]
print("calls:", told, file=sys.stderr)
link = [t for t in told if "the link to the host" in t[0]]
assert [s for s, _ in link] == ["Skimbrel: the link to the host is lost",
                                "Skimbrel: the link to the host is back"], link
assert link[0][1] == "0" and link[1][1] != "0", link
assert told[-1][0] == "Skimbrel: 'Q1ABC' heard" and told[-1][1] == "0", told
PY
    [ "$(dunstctl count displayed)" = 2 ] || fail "$(dunstctl count displayed) notifications shown, not 2"
    log "status lines: $(cat "$TMP/skimbrel.log")"
    log "ok"
    exit 0
fi

# 1. While Skimbrel is active, a hit tells nothing. Its capture shows that it
#    has been handled before another window is activated.
is_active "$WIN" || fail "Skimbrel is not the active window"
feed "fm Q1ABC to Q5BBS ctl SABM+ while active"
n=0
until capture "active$n.txt" && grep -q 'while active' "$STATION/text/active$n.txt"; do
    n=$((n + 1))
    [ "$n" -lt 5 ] || fail "the hit while active was not shown"
done
activate "$OTHER"
wait_for 10 is_active "$OTHER" || fail "the other window did not become active"
# Qt takes a focus-out for deactivation only when no focus-in follows within
# some 400 ms.
sleep 1.5
[ "$(notify_calls)" = 0 ] || fail "a notification while Skimbrel was active"

# 2. A hit while another window is active: one notification.
PERIOD_START=$(date +%s)
feed "fm Q1ABC to APRS ctl UI^ pid F0 <first> & co"
wait_for 10 sh -c '[ "$(dunstctl count displayed)" = 1 ]' || fail "no notification shown"

# 3. A burst within 30 s: the same notification, updated in place.
feed "fm Q1ABC-7 to APRS ctl UI^ pid F0 burst 1"
feed "fm Q5BBS to Q0XYZ ctl I00^ pid F0 not watched"
feed "fm Q1ABC-7 to APRS ctl UI^ pid F0 burst 2"
feed "fm Q1ABC-9 to APRS ctl UI^ pid F0 burst 3"
# Hits that come while a call is under way wait, the newest in place of the
# older, so the last call holds the last hit and the count of all four.
wait_for 10 grep -q 'burst 3' "$TMP/notify-calls.log" || fail "the burst was not told"
sleep 1
[ "$(displayed)" = 1 ] || fail "$(displayed) notifications shown after the burst"
[ "$(dunstctl count history)" = 0 ] || fail "a notification went to the history"

# 4. The default action brings the main window back from the task bar and
#    activates it.
is_active "$OTHER" || fail "the other window lost the focus"
xdotool windowminimize --sync "$WIN" || fail "could not minimize the main window"
dunstctl action 0
wait_for 10 is_active "$WIN" || fail "the action did not activate the main window ($(active_window))"
xwininfo -id "$WIN" | grep -q 'Map State: IsViewable' || fail "the main window is not shown"

# What the daemon showed: one notification, its last form.
dunstctl close-all
wait_for 10 sh -c '[ "$(dunstctl count history)" -ge 1 ]' || fail "nothing in the history"
dunstctl history >"$TMP/history.json"
python3 - "$TMP/history.json" "$TMP/notify-calls.log" <<'PY' || fail "the daemon's history is wrong"
import json, re, sys
entries = json.load(open(sys.argv[1]))["data"][0]
def field(e, k): return e[k]["data"]
shown = [(field(e, "summary"), field(e, "body"), field(e, "appname")) for e in entries]
print("history:", shown, file=sys.stderr)
assert len(entries) == 1, "not one notification"
summary, body, app = shown[0]
assert summary == "Skimbrel: 'Q1ABC' heard", summary
assert body == "fm Q1ABC-9 to APRS ctl UI^ pid F0 burst 3\n(4 hits)", repr(body)
assert app == "Skimbrel", app
# The calls: the first new, each later one replacing it; the first body as
# the markup-reading daemon needs it.
calls = [c for c in open(sys.argv[2]).read().split("method call")[1:] if "member=Notify" in c]
replaces = [re.search(r"uint32 (\d+)", c).group(1) for c in calls]
bodies = [re.findall(r'string "(.*?)"\n', c, re.S)[3] for c in calls]
print("replaces:", replaces, "bodies:", bodies, file=sys.stderr)
assert 2 <= len(calls) <= 4, len(calls)
assert bodies[-1] == body, bodies[-1]
assert replaces[0] == "0" and len(set(replaces[1:])) == 1 and replaces[1] != "0", replaces
assert bodies[0] == "fm Q1ABC to APRS ctl UI^ pid F0 &lt;first&gt; &amp; co", bodies[0]
PY

# 5. Within the same 30 s, a hit after the notification was closed shows it
#    again under its id: the period stays one notification.
if [ $(( $(date +%s) - PERIOD_START )) -lt 20 ]; then
    activate "$OTHER"
    wait_for 10 is_active "$OTHER" || fail "the other window did not become active"
    sleep 1.5
    feed "fm Q1ABC to APRS ctl UI^ pid F0 after the close"
    wait_for 10 grep -q 'after the close' "$TMP/notify-calls.log" || fail "the hit after the close was not told"
    wait_for 10 sh -c '[ "$(dunstctl count displayed)" = 1 ]' || fail "it is not shown"
    python3 - "$TMP/notify-calls.log" <<'PY' || fail "the hit after the close was not the same notification"
import re, sys
calls = [c for c in open(sys.argv[1]).read().split("method call")[1:] if "member=Notify" in c]
replaces = [re.search(r"uint32 (\d+)", c).group(1) for c in calls]
print("replaces:", replaces, file=sys.stderr)
assert replaces[-1] == replaces[1] != "0", replaces
assert "after the close\n(5 hits)" in calls[-1], calls[-1][-300:]
PY
else
    log "the period ran out before the close could be tried; that step is left out"
fi
log "ok"
