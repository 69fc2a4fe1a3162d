#!/bin/sh
# End-to-end tests of skimbrel --bell and --speak, heard: a PulseAudio of the
# test's own with a null sink, recorded from the sink's monitor with parec
# and measured with sox. Each on a private bus, fed by packet-host --stdin.
#   sound.sh BUILD_DIR x11        --bell under Xvfb and openbox: silent before a
#       hit and for an arrival without the watched text, the sound within 2 s
#       of a hit; libcanberra loaded only then, and never linked.
#   sound.sh BUILD_DIR wayland    the same on headless sway, with Qt's Wayland
#       plugin.
#   sound.sh BUILD_DIR fallback   --bell under Xvfb with a sound theme that has
#       a bell and no message sound: the bell is heard.
#   sound.sh BUILD_DIR speak      --speak under Xvfb, speech-dispatcher and
#       espeak-ng into the same sink: nothing for an arrival without the
#       watched text, speech within a few seconds of a hit and longer than
#       the bell's sound, and nothing more for two hits after it within 30 s.
#   sound.sh BUILD_DIR noserver   --bell --speak on sway with no sound server
#       and no speech server to be had: one line each, and the hits shown.
#   sound.sh BUILD_DIR noserver-x11  the same under Xvfb, where the X bell
#       rings instead and the bell's line says so.
set -eu

BUILD=$(cd "$1" && pwd)
MODE=$2
# The window system: X11 (Xvfb and openbox) or Wayland (sway).
case $MODE in x11 | fallback | speak | noserver-x11) WS=x11 ;; *) WS=wayland ;; esac
NOSERVER=""
case $MODE in noserver*) NOSERVER=1 ;; esac
E2E_LOGS="skimbrel.log packet-host.log pulse.log sway.log"
. "$(dirname "$0")/lib.sh"
need_tools dbus-run-session dbus-send
# Python with AT-SPI, to see when Skimbrel takes itself for inactive.
PY=/usr/bin/python3
[ -x "$PY" ] || skip "Debian's python3 missing"
"$PY" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    skip "AT-SPI for Python missing (python3-gi, gir1.2-atspi-2.0)"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi-bus-launcher missing (at-spi2-core)"
case $WS in
x11) need_tools Xvfb openbox xdotool xprop xmessage ;;
wayland)
    need_tools sway swaymsg wtype weston-flower
    ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
        skip "Qt's Wayland plugin missing (qt6-wayland)"
    ;;
esac
if [ -z "$NOSERVER" ]; then
    need_tools pulseaudio pactl parec paplay sox
    SOUND_FILE=/usr/share/sounds/freedesktop/stereo/message-new-instant.oga
    [ -f "$SOUND_FILE" ] || skip "the freedesktop sound theme missing (sound-theme-freedesktop)"
fi
[ "$MODE" != speak ] || need_tools speech-dispatcher

. "$E2E_HERE/../../scripts/wldisplay.sh"

if [ "${E2E_INNER:-}" = "" ]; then
    outer_start sound
    WL_PID=""
    outer_cleanup_more() {
        stop_children "$WL_PID"
        [ -z "${KEEP_TMP:-}" ] || cp -r "$TMP" "$KEEP_TMP"
    }
    install_station
    case $WS in
    x11)
        start_xvfb "$TMP" || fail "Xvfb did not start or does not answer"
        # A runtime directory of the test's own: the speech server's socket.
        XDG_RUNTIME_DIR=$TMP/runtime
        mkdir -p "$XDG_RUNTIME_DIR"
        chmod 700 "$XDG_RUNTIME_DIR"
        export XDG_RUNTIME_DIR
        ;;
    *)
        compositor_user_ok || skip "no unprivileged user to run the compositor as (setpriv, nobody)"
        printf '%s\n' "output HEADLESS-1 resolution 1280x800 position 0 0" \
            'for_window [app_id="org.skimbrel.Skimbrel"] floating enable' >"$TMP/sway.conf"
        start_sway "$TMP" "$TMP/sway.conf" || fail "sway did not start"
        ;;
    esac
    run_inner "$BUILD" "$MODE"
fi

# Inner part: on the private bus.
inner_start
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI

# No sound server but the test's own, and none started on demand; audio
# through the socket, not shared memory (an emulated client of another
# architecture too).
printf 'autospawn = no\nenable-shm = no\n' >"$TMP/client.conf"
export PULSE_CLIENTCONFIG="$TMP/client.conf"
export PULSE_SERVER="unix:$TMP/pulse/native"
if [ -n "$NOSERVER" ]; then
    # And a speech server address that none serves, nor would start on.
    export SPEECHD_ADDRESS="unix_socket:$TMP/no-speechd.sock"
else
    # The null sink's monitor, recorded from now on: 8000 mono 16-bit
    # samples a second.
    mkdir -p "$TMP/pulse" "$TMP/pulse-home"
    env HOME="$TMP/pulse-home" XDG_RUNTIME_DIR="$TMP/pulse" \
        pulseaudio --daemonize=no --system=false -n --exit-idle-time=-1 --disallow-exit \
        --use-pid-file=no --log-target=stderr \
        --load="module-null-sink sink_name=watch" \
        --load="module-native-protocol-unix socket=$TMP/pulse/native auth-anonymous=1" \
        >"$TMP/pulse.log" 2>&1 &
    PIDS="$PIDS $!"
    wait_for 20 pactl info || fail "PulseAudio did not start"
    parec -d watch.monitor --format=s16le --rate=8000 --channels=1 --latency-msec=20 --raw \
        >"$TMP/rec.raw" 2>"$TMP/parec.log" &
    PIDS="$PIDS $!"
    wait_for 10 test -s "$TMP/rec.raw" || fail "parec records nothing"
fi
RATE=8000

# now: the recording's length so far, in samples.
now() { echo $(($(stat -c %s "$TMP/rec.raw") / 2)); }
# recorded_to SAMPLE: the recording reaches SAMPLE.
recorded_to() { [ "$(now)" -ge "$1" ]; }
# level FROM SECONDS: the peak amplitude (0 to 1) of SECONDS of the recording
# from sample FROM on.
level() {
    sox -t raw -r $RATE -e signed -b 16 -c 1 "$TMP/rec.raw" -n trim "${1}s" "$2" stat 2>&1 |
        awk '/^Maximum amplitude/ { print $3 }'
}
silent() { awk -v l="$(level "$@")" 'BEGIN { exit !(l < 0.001) }'; }
loud() { awk -v l="$(level "$@")" 'BEGIN { exit !(l > 0.01) }'; }
# quiet_for SECONDS: the last SECONDS recorded are silent.
quiet_for() { silent "$(awk -v n="$(now)" -v s="$1" -v r=$RATE 'BEGIN { print int(n - s * r) }')" "$1"; }
# wait_recorded FROM SECONDS: waits until the recording holds them.
wait_recorded() {
    wait_for $(($2 + 20)) recorded_to $(($1 + $2 * RATE)) || fail "the recording stalled"
}
# onset FROM: the seconds from sample FROM to the first sound after it (all
# the rest of the recording when there is none).
onset() {
    _all=$(sox -t raw -r $RATE -e signed -b 16 -c 1 "$TMP/rec.raw" -n trim "${1}s" stat 2>&1 |
        awk '/^Length \(seconds\)/ { print $3 }')
    _rest=$(sox -t raw -r $RATE -e signed -b 16 -c 1 "$TMP/rec.raw" -n trim "${1}s" \
        silence 1 0.005 0.5% stat 2>&1 | awk '/^Length \(seconds\)/ { print $3 }')
    awk -v a="$_all" -v r="${_rest:-0}" 'BEGIN { print a - r }'
}
# heard_since FROM: there is sound in the recording after sample FROM.
heard_since() { loud "$1" 99999; }
# within SECONDS LIMIT: SECONDS is below LIMIT.
within() { awk -v s="$1" -v l="$2" 'BEGIN { exit !(s < l) }'; }
# sound_span FROM: the seconds from the first to the last sound of the
# recording after sample FROM (silence of 10 ms below 0.5 % trimmed).
sound_span() {
    sox -t raw -r $RATE -e signed -b 16 -c 1 "$TMP/rec.raw" -n trim "${1}s" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse stat 2>&1 |
        awk '/^Length \(seconds\)/ { print $3 }'
}

# The assistive-technology bus: the window's "active" state as Qt has it,
# which is what decides whether a hit is told.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$TMP/atspi.log" 2>&1 &
PIDS="$PIDS $!"
wait_for 20 on_bus org.a11y.Bus || fail "the accessibility bus did not start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# window_state: "active" or "inactive" for Skimbrel's watching window, as
# Qt tells it over AT-SPI; nothing while there is none.
window_state() {
    "$PY" - "$CAPTION" <<'PY'
import sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is None or app.get_name() != "skimbrel":
        continue
    for j in range(app.get_child_count()):
        w = app.get_child_at_index(j)
        if w is not None and w.get_name() == sys.argv[1]:
            active = w.get_state_set().contains(Atspi.StateType.ACTIVE)
            print("active" if active else "inactive")
PY
}
active() { [ "$(window_state)" = active ]; }
inactive() { [ "$(window_state)" = inactive ]; }

# The station as an operator left it; every shown arrival logged.
printf 'TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=\r\n' \
    >"$STATION/skimbrel.ini"
start_fed_host
shown() { grep -q "$1" "$STATION/text/heard.txt"; }
if [ "$MODE" = fallback ]; then
    # The only sound theme there is: a freedesktop theme with its bell alone
    # (no message sound under any of the names message-new-instant falls
    # back to).
    THEME=$TMP/share/sounds/freedesktop
    mkdir -p "$THEME/stereo" "$TMP/data-home"
    cp /usr/share/sounds/freedesktop/index.theme "$THEME/"
    cp /usr/share/sounds/freedesktop/stereo/bell.oga "$THEME/stereo/"
fi
# start_skimbrel ARGS...: the program in the background, its stderr in
# skimbrel.log; with the fallback theme as the only data it finds.
start_skimbrel() {
    (
        cd "$STATION"
        [ "$MODE" != fallback ] || export XDG_DATA_DIRS="$TMP/share" XDG_DATA_HOME="$TMP/data-home"
        exec ./skimbrel "$@" --log heard.txt
    ) >"$TMP/skimbrel.log" 2>&1 &
    SKIMBREL=$!
    PIDS="$PIDS $SKIMBREL"
}

case $MODE in
x11 | fallback) set -- --bell ;;
wayland) set -- --bell ;;
speak) set -- --speak ;;
noserver*) set -- --bell --speak ;;
esac
CAPTION="'Q1ABC'  -:Is Being Watched For By Skimbrel V1.02"

if [ "$WS" = x11 ]; then
    inner_x11
    is_active() { [ "$(printf '0x%x' "$1")" = "$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# *//p')" ]; }
    xmessage -xrm '*input: true' -name other -title other "the operator is elsewhere" >/dev/null 2>&1 &
    PIDS="$PIDS $!"
    wait_for 20 has_window other || fail "no other window"
    OTHER=$(visible_window other)
    start_skimbrel "$@"
    wait_for 20 has_window "Skimbrel V1.02" || fail "main window not shown ($(cat "$TMP/skimbrel.log"))"
    WIN=$(visible_window "Skimbrel V1.02")
    activate "$WIN"
    xdotool type --delay 40 Q1ABC
    xdotool key --clearmodifiers alt+s
    wait_for 10 has_window "$CAPTION" || fail "Set did not start the watch"
    wait_for 20 active || fail "Skimbrel does not take itself for active ($(window_state))"
    activate "$OTHER"
    wait_for 10 is_active "$OTHER" || fail "the other window did not become active"
else
    export QT_QPA_PLATFORM=wayland
    use_sway_windows
    start_skimbrel "$@"
    wait_for 20 has_window "$SKIMBREL" || fail "no window ($(cat "$TMP/skimbrel.log"))"
    wait_for 10 focused "$SKIMBREL" || fail "the new window has not the focus"
    sleep 1 # the keyboard focus reaches the input box once Qt has the window active
    # Qt takes a new keyboard's keymap after its first key: a harmless one.
    wtype -s 300 -k Shift_L -s 200 -d 30 Q1ABC -k Tab -k space
    wait_for 10 caption_is "$CAPTION" || fail "Set did not start the watch ($(field "$SKIMBREL" 'n["name"]'))"
    # Headless sway has no keyboard but wtype's, gone when wtype ends; Qt
    # then takes no window for the active one, focused or not, so the wait
    # for an inactive window below holds at once here.
    weston-flower >/dev/null 2>&1 &
    OTHER=$!
    PIDS="$PIDS $OTHER"
    wait_for 20 has_window "$OTHER" || fail "no other window"
    wait_for 10 focused "$OTHER" || fail "the other window did not take the focus"
fi
wait_for 20 inactive || fail "Skimbrel did not become inactive ($(window_state))"

if [ -n "$NOSERVER" ]; then
    feed "fm Q1ABC to APRS ctl UI^ pid F0 first"
    feed "fm Q1ABC-7 to APRS ctl UI^ pid F0 second"
    wait_for 10 shown second || fail "the hits were not shown"
    wait_for 20 sh -c "grep -q -- '--speak:' '$TMP/skimbrel.log'" || fail "no line for speech"
    wait_for 10 sh -c "grep -q -- '--bell:' '$TMP/skimbrel.log'" || fail "no line for the bell"
    kill -0 "$SKIMBREL" || fail "skimbrel ended"
    shown first || fail "the first hit was not shown"
    [ "$(grep -c -- '--bell: no sound could be played (no sound server answered' "$TMP/skimbrel.log")" = 1 ] ||
        fail "not one line for the bell"
    if [ "$WS" = x11 ]; then
        grep -q -- '--bell: .*; the X bell rings instead$' "$TMP/skimbrel.log" ||
            fail "the bell's line does not say that the X bell rings"
    else
        ! grep -q 'X bell' "$TMP/skimbrel.log" || fail "an X bell on Wayland"
    fi
    [ "$(grep -c -- '--speak: nothing could be said (speech-dispatcher did not answer' "$TMP/skimbrel.log")" = 1 ] ||
        fail "not one line for speech"
    [ "$(wc -l <"$TMP/skimbrel.log")" = 2 ] || fail "other lines: $(cat "$TMP/skimbrel.log")"
    log "lines: $(cat "$TMP/skimbrel.log")"
    log "ok"
    exit 0
fi

# The speech server that --speak starts is the test's to stop.
SPEECHD_PID="${XDG_RUNTIME_DIR:-/nonexistent}/speech-dispatcher/pid/speech-dispatcher.pid"
stop_speechd() {
    [ -s "$SPEECHD_PID" ] || return 0
    pid=$(cat "$SPEECHD_PID")
    if grep -q speech-dispatcher "/proc/$pid/cmdline" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
}
trap 'stop_speechd; inner_cleanup' EXIT

maps_have() { grep -q "$1" "/proc/$SKIMBREL/maps"; }
if [ "$MODE" != speak ]; then
    # Neither library is linked, and --bell has loaded nothing before a hit.
    for lib in libcanberra libspeechd libpulse; do
        ! readelf -d "$STATION/skimbrel" | grep NEEDED | grep -q "$lib" || fail "skimbrel links $lib"
        ! maps_have "$lib" || fail "$lib loaded before a hit"
    done
fi

# Silent so far, and for an arrival without the watched text.
START=$(now)
feed "fm Q5BBS to Q0XYZ ctl I00^ pid F0 not watched"
wait_recorded "$START" 2
silent 0 "$(echo "$START" | awk -v r=$RATE '{ print $1 / r + 2 }')" ||
    fail "sound before a hit (peak $(level 0 99999))"

if [ "$MODE" = speak ]; then
    # The bell's sound as a yardstick, played into the same sink.
    REF=$(now)
    paplay "$SOUND_FILE" || fail "paplay could not play the bell's sound"
    wait_recorded "$REF" 1
    BELL=$(sound_span "$REF")
    wait_for 10 quiet_for 1 || fail "the yardstick did not end"
fi

HIT=$(now)
feed "fm Q1ABC to APRS ctl UI^ pid F0 heard"
wait_for 10 shown 'pid F0 heard' || fail "the hit was not shown"
if [ "$MODE" != speak ]; then
    wait_for 20 heard_since "$HIT" || fail "no sound after the hit"
    ON=$(onset "$HIT")
    within "$ON" 2 || fail "the sound came $ON s after the hit, not within 2 s"
    log "the sound came $ON s after the hit"
    maps_have libcanberra || fail "libcanberra not loaded"
    ! maps_have libspeechd || fail "libspeechd loaded without --speak"
    [ ! -s "$TMP/skimbrel.log" ] || fail "lines: $(cat "$TMP/skimbrel.log")"
    log "ok"
    exit 0
fi

# speak: heard within a few seconds, and said to its end.
wait_for 20 heard_since "$HIT" || fail "nothing said after the hit ($(cat "$TMP/skimbrel.log"))"
ON=$(onset "$HIT")
within "$ON" 5 || fail "the speech came $ON s after the hit, not within 5 s"
over() { recorded_to $((HIT + 2 * RATE)) && quiet_for 1.5; }
wait_for 20 over || fail "the speech did not end"
SPOKEN=$(sound_span "$HIT")
log "speech: $ON s after the hit, $SPOKEN s long; the bell's sound: $BELL s"
awk -v s="$SPOKEN" -v b="$BELL" 'BEGIN { exit !(s > b) }' || fail "the speech is no longer than the bell"
# Two more hits within the 30 s: nothing more said.
AFTER=$(now)
feed "fm Q1ABC-7 to APRS ctl UI^ pid F0 again"
feed "fm Q1ABC-9 to APRS ctl UI^ pid F0 and again"
wait_for 10 shown 'and again' || fail "the later hits were not shown"
wait_recorded "$(now)" 4
silent "$AFTER" 99999 || fail "later hits within 30 s were said too (peak $(level "$AFTER" 99999))"
maps_have libspeechd || fail "libspeechd not loaded"
! maps_have libcanberra || fail "libcanberra loaded without --bell"
[ ! -s "$TMP/skimbrel.log" ] || fail "lines: $(cat "$TMP/skimbrel.log")"
log "ok"
