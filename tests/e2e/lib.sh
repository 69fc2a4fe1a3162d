# shellcheck shell=sh
# The pieces the end-to-end scripts share. Source it from a script in this
# folder, from a copy beside a copy of the script (with E2E_XDISPLAY naming
# a copy of scripts/xdisplay.sh), or from elsewhere with E2E_HERE set to
# this folder; POSIX sh. It brings the display helpers of xdisplay.sh along.
#
# A script that runs on a private bus has two parts: the outer part makes a
# temporary folder and a display and runs the script again under
# dbus-run-session (run_inner); the inner part (E2E_INNER set) starts with
# inner_start.
E2E_HERE=${E2E_HERE:-$(cd "$(dirname "$0")" && pwd)}
# shellcheck source=scripts/xdisplay.sh
. "${E2E_XDISPLAY:-$E2E_HERE/../../scripts/xdisplay.sh}"

# The prefix of the script's lines on stderr.
E2E_NAME=${E2E_NAME:-e2e}
# The files in $TMP whose last lines fail shows.
E2E_LOGS=${E2E_LOGS:-}

skip() {
    echo "skip: $*"
    exit 77
}
# need_tools TOOL...: skips the test unless every TOOL is on the PATH.
need_tools() {
    for _tool in "$@"; do
        command -v "$_tool" >/dev/null 2>&1 || skip "$_tool missing (sh scripts/setup.sh installs it)"
    done
}

log() { echo "$E2E_NAME: $*" >&2; }
# fail MESSAGE: the test fails, after the last lines of each log in
# E2E_LOGS and whatever the script's own on_fail shows.
fail() {
    log "FAIL: $*"
    if command -v on_fail >/dev/null 2>&1; then on_fail || true; fi
    for _f in $E2E_LOGS; do
        [ ! -s "${TMP:-}/$_f" ] || { log "--- $_f"; tail -n 40 "$TMP/$_f" >&2; }
    done
    exit 1
}

# outer_start NAME: the outer part's temporary folder TMP (skimbrel-NAME.*)
# and its cleanup at exit: the script's own outer_cleanup_more if it has
# one, then Xvfb (XVFB) stopped and the folder removed.
outer_start() {
    TMP=$(mktemp -d "${TMPDIR:-/tmp}/skimbrel-$1.XXXXXX")
    XVFB=""
    trap outer_cleanup EXIT
    trap 'exit 1' INT TERM
}
outer_cleanup() {
    if command -v outer_cleanup_more >/dev/null 2>&1; then outer_cleanup_more || true; fi
    stop_children "$XVFB"
    rm -rf "$TMP"
}
# install_station: the build installed as a station in $TMP/station.
install_station() {
    cmake --install "$BUILD" --prefix "$TMP/station" >/dev/null
}
# run_inner ARGS...: this script again, with ARGS, on a private session bus
# (the test bus, or the configuration E2E_BUS_CONF names); ends with its
# status.
run_inner() {
    E2E_INNER=1 E2E_TMP="$TMP" \
        dbus-run-session --config-file="${E2E_BUS_CONF:-$E2E_HERE/../testbus.conf}" -- sh "$0" "$@"
    exit $?
}

# inner_x11: the inner part's X11 client side: Qt on xcb at 96 dpi, and
# openbox, which is stopped with the other PIDS.
inner_x11() {
    export QT_QPA_PLATFORM=xcb
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI
    start_openbox "$TMP/openbox.log" || fail "openbox did not start"
    PIDS="$PIDS $WM"
}

# on_bus NAME: someone owns NAME on the session bus.
on_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}
host_on_bus() { on_bus org.skimbrel.dde.Packet; }

# start_fed_host [OPTION...]: packet-host --stdin from the station, fed
# through the FIFO $TMP/feed that descriptor 3 writes (feed LINE), its
# output in $TMP/packet-host.log; returns once it is on the bus. Sets HOST.
start_fed_host() {
    mkfifo "$TMP/feed"
    (cd "$STATION" && exec ./packet-host --stdin "$@") <"$TMP/feed" >"$TMP/packet-host.log" 2>&1 &
    HOST=$!
    PIDS="$PIDS $HOST"
    exec 3>"$TMP/feed"
    wait_for 20 host_on_bus || fail "packet-host did not come on the bus"
}
feed() { printf '%s\n' "$1" >&3; }

# visible_window NAME: the id of the visible top-level window named NAME.
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window "$1")" ]; }
activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; }
# capture NAME: Capt on the main window WIN by its Alt key, NAME typed into
# the real Save As dialog; the wrapping view's text lands in
# $STATION/text/NAME, and the dialog closes.
capture() {
    activate "$WIN"
    xdotool key --clearmodifiers alt+a
    wait_for 20 has_window "Save To File" || fail "no Save As dialog"
    activate "$(visible_window "Save To File")"
    sleep 0.3
    xdotool type --delay 30 "$1"
    xdotool key --clearmodifiers Return
    wait_for 20 test -f "$STATION/text/$1" || fail "capture $1 not written"
    wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Save To File\$'" ||
        fail "dialog stayed open"
}
# wait_exit PID SECONDS: PID ends within SECONDS; its status.
wait_exit() { wait_for "$2" sh -c "! kill -0 $1" && wait "$1" 2>/dev/null; }

# use_sway_windows: the window helpers by process id, as sway has the windows:
# window_json PID (its node), field PID EXPR (EXPR of the node n, in Python),
# has_window PID, focused PID; caption_is CAPTION, of the window of SKIMBREL.
use_sway_windows() {
    has_window() { window_json "$1" >/dev/null; }
}
window_json() {
    swaymsg -t get_tree | "${PY:-/usr/bin/python3}" -c '
import json, sys
def walk(n):
    if n.get("pid") == int(sys.argv[1]):
        return n
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        hit = walk(c)
        if hit:
            return hit
hit = walk(json.load(sys.stdin))
if not hit:
    sys.exit(1)
print(json.dumps(hit))' "$1"
}
field() { window_json "$1" | "${PY:-/usr/bin/python3}" -c "import json,sys; n=json.load(sys.stdin); print($2)"; }
focused() { [ "$(field "$1" 'n["focused"]')" = True ]; }
caption_is() { [ "$(field "$SKIMBREL" 'n["name"]')" = "$1" ]; }
