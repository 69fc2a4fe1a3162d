#!/bin/sh
# End-to-end tests of skimbrel on a real headless Wayland compositor, with
# Qt's own Wayland plugin (QT_QPA_PLATFORM=wayland), on a private bus, fed by
# packet-host --stdin through a pipe.
#   wayland.sh BUILD_DIR sway    sway, which draws the frames itself: the
#       app_id is the desktop entry's; a watch set with the keyboard shows its
#       hits on the screen (screenshots with grim); with the window behind
#       another, a notification's default action (mako, makoctl invoke)
#       focuses it again, or, where sway keeps the focus, marks the window
#       urgent; at the exit the settings file holds TOP and LEFT
#       as they were read, and the window's real size.
#   wayland.sh BUILD_DIR weston  weston, where Qt draws the frame: start and
#       exit (the Exit button, pressed over AT-SPI) keep the file byte-exact.
set -eu

BUILD=$(cd "$1" && pwd)
MODE=$2
E2E_LOGS="skimbrel.log packet-host.log sway.log weston.log mako.log notify-calls.log"
. "$(dirname "$0")/lib.sh"
need_tools dbus-run-session dbus-send python3 grim
case $MODE in
sway) need_tools sway swaymsg wtype mako makoctl weston-flower ;;
weston) need_tools weston ;;
esac
PY=/usr/bin/python3
[ -x "$PY" ] || skip "Debian's python3 missing"
if [ "$MODE" = weston ]; then
    "$PY" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
        skip "AT-SPI for Python missing (python3-gi, gir1.2-atspi-2.0)"
fi
# shellcheck disable=SC2012 # the plugin directory of whichever architecture
QT_PLUGINS=$(ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so 2>/dev/null | head -n 1)
[ -n "$QT_PLUGINS" ] || skip "Qt's Wayland plugin missing (qt6-wayland)"

# A failure keeps a picture of the screen (KEEP_FAILED: a copy of it).
on_fail() {
    [ -z "${SWAYSOCK:-}" ] || grim "${TMP:-/tmp}/failed.png" 2>/dev/null || true
    [ -z "${KEEP_FAILED:-}" ] || cp "${TMP:-/tmp}/failed.png" "$KEEP_FAILED" 2>/dev/null || true
}

. "$E2E_HERE/../../scripts/wldisplay.sh"
compositor_user_ok || skip "no unprivileged user to run the compositor as (setpriv, nobody)"

if [ "${E2E_INNER:-}" = "" ]; then
    outer_start wayland
    WL_PID=""
    outer_cleanup_more() {
        stop_children "$WL_PID"
        [ -z "${KEEP_TMP:-}" ] || cp -r "$TMP" "$KEEP_TMP"
    }
    install_station
    if [ "$MODE" = sway ]; then
        cat >"$TMP/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x800 position 0 0
# A floating window keeps the size it asks for, as on a stacking desktop.
for_window [app_id="org.skimbrel.Skimbrel"] floating enable
# sway marks a window urgent by default when it asks for the focus.
focus_on_window_activation focus
CONF
        start_sway "$TMP" "$TMP/sway.conf" || fail "sway did not start"
    else
        start_weston "$TMP" || fail "weston did not start"
    fi
    run_inner "$BUILD" "$MODE"
fi

# Inner part: on the private bus, as a client of the compositor.
inner_start

export QT_QPA_PLATFORM=wayland
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI

# A settings file that a copy on X11 left, far from the origin: a Wayland
# client never learns where it is, so these must come back to the byte.
INI='TOP=6000\r\nLEFT=9000\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=11\r\n'
printf "%b" "$INI" >"$STATION/skimbrel.ini"

start_fed_host

if [ "$MODE" = sway ]; then
    mako >"$TMP/mako.log" 2>&1 &
    PIDS="$PIDS $!"
    wait_for 20 on_bus org.freedesktop.Notifications || fail "mako did not come on the bus"
    dbus-monitor --session "interface='org.freedesktop.Notifications'" >"$TMP/notify-calls.log" 2>&1 &
    PIDS="$PIDS $!"
    set -- --notify
else
    # The assistive-technology bus, to press a button as a screen reader
    # would; the test bus starts no services, so it is started here.
    [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi-bus-launcher missing (at-spi2-core)"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$TMP/atspi.log" 2>&1 &
    PIDS="$PIDS $!"
    wait_for 20 on_bus org.a11y.Bus || fail "the accessibility bus did not start"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    set --
fi

(cd "$STATION" && exec ./skimbrel "$@") >"$TMP/skimbrel.log" 2>&1 &
SKIMBREL=$!
PIDS="$PIDS $SKIMBREL"

if [ "$MODE" = weston ]; then
    # The window on the screen, drawn: some of its pixels are not the
    # desktop's background.
    "$PY" - "$STATION" <<'PY' || fail "the Exit button could not be pressed"
import sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def find(node, role, name, depth=0):
    if node is None or depth > 12:
        return None
    try:
        if node.get_role_name() == role and node.get_name() == name:
            return node
        for i in range(node.get_child_count()):
            hit = find(node.get_child_at_index(i), role, name, depth + 1)
            if hit:
                return hit
    except Exception:
        pass
    return None

deadline = time.time() + 30
button = None
while time.time() < deadline and button is None:
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "skimbrel":
            button = find(app, "push button", "Exit")
    if button is None:
        time.sleep(0.5)
if button is None:
    sys.exit("no Exit button over AT-SPI")
time.sleep(1)  # shown and framed
button.get_action_iface().do_action(0)
PY
    wait_for 20 sh -c "! kill -0 $SKIMBREL" || fail "skimbrel did not end"
    printf "%b" "$INI" >"$TMP/expected.ini"
    cmp "$TMP/expected.ini" "$STATION/skimbrel.ini" ||
        fail "the settings file changed: $(od -c "$STATION/skimbrel.ini")"
    log "ok"
    exit 0
fi

# sway: the window as the compositor has it.
use_sway_windows

wait_for 20 has_window "$SKIMBREL" || fail "no window ($(cat "$TMP/skimbrel.log"))"
APP_ID=$(field "$SKIMBREL" 'n["app_id"]')
[ "$APP_ID" = org.skimbrel.Skimbrel ] || fail "app_id is $APP_ID"
wait_for 10 focused "$SKIMBREL" || fail "the new window has not the focus"

# The view's area on the screen, in desktop pixels: the window's interior
# from its top to the input box's row.
view_area() {
    field "$SKIMBREL" '"%d,%d %dx%d" % (n["rect"]["x"] + 4, n["rect"]["y"] + 4, n["rect"]["width"] - 30, n["rect"]["height"] - 60)'
}
# dark_pixels: how many pixels of the view are drawn dark (text), from a
# screenshot of it.
dark_pixels() {
    grim -t ppm -g "$(view_area)" "$TMP/view.ppm"
    "$PY" - "$TMP/view.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4][: w * h * 3]
print(sum(1 for i in range(0, len(pixels), 3) if max(pixels[i : i + 3]) < 0x80))
PY
}

sleep 1 # the keyboard focus reaches the input box once Qt has the window active
# One virtual keyboard for it all: Qt takes a new keyboard's keymap after its
# first key, so that key is a harmless one. Tab goes on to the Set button.
wtype -s 300 -k Shift_L -s 200 -d 30 Q1ABC -k Tab -k space
CAPTION="'Q1ABC'  -:Is Being Watched For By Skimbrel V1.02"
wait_for 10 caption_is "$CAPTION" || fail "Set did not start the watch ($(field "$SKIMBREL" 'n["name"]'))"
BEFORE=$(dark_pixels)
feed "fm Q5BBS to Q0XYZ ctl I00^ pid F0 not watched"
sleep 1
[ "$(dark_pixels)" = "$BEFORE" ] || fail "an arrival without the watched text was drawn"
feed "fm Q1ABC to APRS ctl UI^ pid F0 heard on Wayland"
hit_drawn() { [ "$(dark_pixels)" -gt $((BEFORE + 200)) ]; }
wait_for 10 hit_drawn ||
    fail "the hit was not drawn ($BEFORE dark pixels before, $(dark_pixels) after)"
log "watching: $BEFORE dark pixels in the view before the hit, $(dark_pixels) after"

# Another window takes the focus; a hit then is told, and the
# notification's default action brings the focus back.
weston-flower >/dev/null 2>&1 &
OTHER=$!
PIDS="$PIDS $OTHER"
wait_for 20 has_window "$OTHER" || fail "no other window"
wait_for 10 focused "$OTHER" || fail "the other window did not take the focus"
sleep 1.5 # Qt takes a focus-out for deactivation only after a while
feed "fm Q1ABC to APRS ctl UI^ pid F0 while elsewhere"
wait_for 10 sh -c 'makoctl list | grep -q "while elsewhere"' || fail "no notification ($(makoctl list))"
makoctl invoke
wait_for 10 focused "$SKIMBREL" || {
    fail "the action did not focus the window (urgent: $(field "$SKIMBREL" 'n["urgent"]'))"
}

# A compositor that does not hand over the focus (sway's own default) marks
# the window as needing attention instead.
swaymsg focus_on_window_activation urgent >/dev/null || fail "could not change sway's policy"
swaymsg "[pid=$OTHER] focus" >/dev/null
wait_for 10 focused "$OTHER" || fail "the other window did not take the focus again"
sleep 1.5
feed "fm Q1ABC to APRS ctl UI^ pid F0 still elsewhere"
wait_for 10 sh -c 'makoctl list | grep -q "still elsewhere"' || fail "no second notification"
makoctl invoke
urgent() { [ "$(field "$SKIMBREL" 'n["urgent"]')" = True ]; }
wait_for 10 urgent || fail "the refused window is not marked urgent"
focused "$OTHER" || fail "the focus moved all the same"

# The exit path writes where the window was: the position as read, and its
# real outer size; sway tells a client no frame, so that is the client size.
SIZE=$(field "$SKIMBREL" '"%dx%d" % (n["window_rect"]["width"], n["window_rect"]["height"])')
swaymsg "[pid=$SKIMBREL] kill" >/dev/null
wait_for 20 sh -c "! kill -0 $SKIMBREL" || fail "skimbrel did not end"
[ "$SIZE" = 497x227 ] || fail "the window is $SIZE, not the 497x227 it asked for"
printf "%b" "$INI" >"$TMP/expected.ini"
cmp "$TMP/expected.ini" "$STATION/skimbrel.ini" ||
    fail "the settings file changed: $(od -c "$STATION/skimbrel.ini")"
log "ok"
