#!/bin/sh
# End-to-end test of the settings file and the toolbar commands.
#
# Lays out a station directory from the build, starts Xvfb on a display it
# picks itself (-displayfd), a private session bus, openbox, packet-host in
# its demo mode and Skimbrel, and drives them with xdotool:
#   1. first start: only the first-run message is shown; the file holds the defaults;
#   2. second start: a watch text is typed and Set pressed with the mouse;
#      matching demo traffic arrives and is captured through the real Save
#      As dialog; Wrap, a move and a resize; ESC writes the settings;
#   3. third start: position, size, view and font come back unchanged;
#   4. 17 points chosen with the wrapping view shown survives two restarts.
# Usage: settings_commands.sh BUILD_DIR
set -eu

BUILD=$(cd "$1" && pwd)
. "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xwininfo xprop dbus-run-session dbus-send

if [ "${E2E_INNER:-}" = "" ]; then
    # Outer part: the station directory and the X server.
    outer_start e2e
    install_station
    [ -x "$TMP/station/skimbrel" ] || fail "no skimbrel in the station directory"
    [ -x "$TMP/station/packet-host" ] || fail "no packet-host in the station directory"

    start_xvfb "$TMP" || fail "Xvfb did not start or does not answer"
    log "display $DISPLAY"

    run_inner "$BUILD"
fi

# Inner part: on the private bus.
inner_start
INI=$STATION/skimbrel.ini
inner_x11

# outer_geometry ID: "left top width height" of the framed window in pixels.
outer_geometry() {
    _info=$(xwininfo -id "$1")
    _x=$(echo "$_info" | sed -n 's/.*Absolute upper-left X: *//p')
    _y=$(echo "$_info" | sed -n 's/.*Absolute upper-left Y: *//p')
    _w=$(echo "$_info" | sed -n 's/^ *Width: *//p')
    _h=$(echo "$_info" | sed -n 's/^ *Height: *//p')
    # left, right, top, bottom
    # shellcheck disable=SC2046 # the four extents, one word each
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,/ /g')
    echo "$((_x - $1)) $((_y - $3)) $((_w + $1 + $2)) $((_h + $3 + $4))"
}

# wait_geometry ID "LEFT TOP WIDTH HEIGHT": until the framed window settles there.
wait_geometry() {
    _i=0
    until [ "$(outer_geometry "$1")" = "$2" ]; do
        _i=$((_i + 1))
        [ "$_i" -lt 100 ] || return 1
        sleep 0.1
    done
}

# client_geometry ID: "x y width height" of the interior, in root coordinates.
client_geometry() {
    xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p; s/.*Absolute upper-left Y: *//p;
        s/^ *Width: *//p; s/^ *Height: *//p' | tr '\n' ' '
}

# ini_value KEY: the value of KEY= in the settings file.
ini_value() { tr -d '\r' <"$INI" | sed -n "s/^$1=//p"; }


start_skimbrel() {
    (cd "$STATION" && exec ./skimbrel) >>"$TMP/skimbrel.log" 2>&1 &
    SKIMBREL=$!
    PIDS="$PIDS $SKIMBREL"
}

# ---- 1. First start: the message alone, then the defaults on disk.
log "first start"
start_skimbrel
wait_for 20 has_window SKIMBREL || fail "no first-run message"
has_window "Skimbrel V1.02" && fail "main window shown on the first run"
MSG=$(visible_window SKIMBREL)
activate "$MSG"
xdotool key --clearmodifiers Return
wait_exit "$SKIMBREL" 20 || fail "first run did not end"
printf 'TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=\r\n' \
    >"$TMP/defaults.ini"
cmp "$INI" "$TMP/defaults.ini" || fail "first-run settings file differs"

# ---- 2. The host, a watch, a capture, then changes that the file must keep.
# Demo traffic, repeatable and a little faster than a real channel.
(cd "$STATION" && exec ./packet-host --demo --rate 4 --seed 7) >"$TMP/packet-host.log" 2>&1 &
PIDS="$PIDS $!"
wait_for 20 host_on_bus || fail "packet-host did not come on the bus"

log "second start"
start_skimbrel
wait_for 20 has_window "Skimbrel V1.02" || fail "main window not shown"
WIN=$(visible_window "Skimbrel V1.02")
activate "$WIN"
wait_geometry "$WIN" "134 178 497 227" || fail "default geometry came out as $(outer_geometry "$WIN")"

# The layout puts the buttons in one row below the views: Set starts at a
# quarter plus a fortieth of the interior width, each button a tenth wide,
# in the order Set, Clear, Help, Wrap, Capt, Font, Exit.
# button_click INDEX: clicks the middle of that button (Set is 0).
button_click() {
    # shellcheck disable=SC2046 # the four figures, one word each
    set -- "$1" $(client_geometry "$WIN")
    _x=$(( $2 + $4 * 13 / 40 + $4 * $1 / 10 ))
    _y=$(( $3 + $5 - 18 ))
    xdotool mousemove --sync "$_x" "$_y" click 1
}

WATCH=${E2E_WATCH:-Q1ABC}
xdotool type --delay 40 "$WATCH"
button_click 0
wait_for 10 has_window "'$WATCH'  -:Is Being Watched For By Skimbrel V1.02" ||
    fail "Set did not start the watch"

# Demo traffic arrives a few pieces a second; the watched call recurs.
log "waiting for traffic that holds $WATCH"
n=0
while :; do
    n=$((n + 1))
    capture "watch$n"
    if grep -q "$WATCH" "$STATION/text/watch$n"; then
        break
    fi
    [ "$n" -lt 30 ] || fail "no traffic holding $WATCH arrived"
    sleep 2
done
CAP=$STATION/text/watch$n
[ -z "$(find "$STATION/text" -name 'watch*.txt')" ] || fail "an extension was added"
# The view's text, then one CR LF.
[ "$(tail -c 2 "$CAP" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "capture does not end in CR LF"
log "captured $(wc -c <"$CAP") bytes: $(head -c 160 "$CAP" | tr '\r\n' '  ')"

# Wrap by mouse; 12 points in the font size dialog (a size the host face
# has, so the wrapping view shows it exactly and the next start applies it
# again); then the window moved and resized as a user would.
button_click 3
# font_dialog [Y]: the Font button's dialog, the option whose middle is Y
# pixels from the top of its interior clicked (none without Y), then Esc.
font_dialog() {
    activate "$WIN"
    xdotool key --clearmodifiers alt+f
    wait_for 20 has_window Skimbrel || fail "no font size dialog"
    _dlg=$(visible_window Skimbrel)
    activate "$_dlg"
    if [ -n "${1:-}" ]; then
        # shellcheck disable=SC2046 # the four figures, one word each
        set -- "$1" $(client_geometry "$_dlg")
        # The options lie 360 twips from the left.
        xdotool mousemove --sync $(( $2 + 24 + 8 )) $(( $3 + $1 )) click 1
    fi
    sleep 0.2
    xdotool key --clearmodifiers Escape
    wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Skimbrel\$'" ||
        fail "font size dialog stayed open"
}
# The 12 point option's middle: 1687 twips from the top.
font_dialog 112
xdotool windowmove --sync "$WIN" 300 200 || true
xdotool windowsize --sync "$WIN" 640 330 || true
sleep 0.5
GEOMETRY=$(outer_geometry "$WIN")
log "window before ESC: $GEOMETRY"
activate "$WIN"
xdotool key --clearmodifiers Escape
wait_exit "$SKIMBREL" 20 || fail "ESC did not end the program"
# shellcheck disable=SC2086 # the four figures, one word each
set -- $GEOMETRY
[ "$(ini_value LEFT) $(ini_value TOP) $(ini_value WIDTH) $(ini_value HEIGHT)" = \
  "$(($1 * 15)) $(($2 * 15)) $(($3 * 15)) $(($4 * 15))" ] || fail "geometry not written as shown"
[ "$(ini_value WORD_WRAP)" = FALSE ] || fail "view not written"
[ "$(ini_value FONT_SIZE)" = 12 ] || fail "font size written as $(ini_value FONT_SIZE)"
cp "$INI" "$TMP/second.ini"
log "settings: $(tr -d '\r' <"$INI" | tr '\n' ' ')"

# ---- 3. Next start: everything comes back, and nothing creeps.
log "third start"
start_skimbrel
wait_for 20 has_window "Skimbrel V1.02" || fail "main window not shown again"
WIN=$(visible_window "Skimbrel V1.02")
wait_geometry "$WIN" "$GEOMETRY" ||
    fail "window came back at $(outer_geometry "$WIN"), not $GEOMETRY"
activate "$WIN"
xdotool key --clearmodifiers Escape
wait_exit "$SKIMBREL" 20 || fail "ESC did not end the program"
cmp "$INI" "$TMP/second.ini" || fail "settings changed between runs: $(tr -d '\r' <"$INI" | tr '\n' ' ')"

# ---- 4. 17 points, a size the host face lacks, chosen with the wrapping
# view shown: the file keeps the 16.5 points the view shows, and two more
# starts bring the choice back (the dialog opens on it, so closing it
# applies 17 again; opened on another size it would change the view).
log "fourth start: 17 points"
start_skimbrel
wait_for 20 has_window "Skimbrel V1.02" || fail "main window not shown"
WIN=$(visible_window "Skimbrel V1.02")
# The 17 point option's middle: 2047 twips from the top.
font_dialog 136
activate "$WIN"
xdotool key --clearmodifiers Escape
wait_exit "$SKIMBREL" 20 || fail "ESC did not end the program"
[ "$(ini_value WORD_WRAP)" = FALSE ] || fail "view not written"
[ "$(ini_value FONT_SIZE)" = 16.5 ] || fail "17 points written as $(ini_value FONT_SIZE)"
[ "$(tr -d '\r' <"$INI" | wc -l)" = 6 ] || fail "the file has not six lines"
for restart in 1 2; do
    log "restart $restart after choosing 17 points"
    start_skimbrel
    wait_for 20 has_window "Skimbrel V1.02" || fail "main window not shown"
    WIN=$(visible_window "Skimbrel V1.02")
    font_dialog
    activate "$WIN"
    xdotool key --clearmodifiers Escape
    wait_exit "$SKIMBREL" 20 || fail "ESC did not end the program"
    [ "$(ini_value FONT_SIZE)" = 16.5 ] ||
        fail "restart $restart lost 17 points: FONT_SIZE=$(ini_value FONT_SIZE)"
done
log "ok"
