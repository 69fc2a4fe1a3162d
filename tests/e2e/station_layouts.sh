#!/bin/sh
# Where the real program keeps its files, under Xvfb and openbox:
#   1. an install directory the user cannot write: the first start creates
#      the per-user station ($XDG_DATA_HOME/skimbrel, with text/) and writes
#      the first-run settings there; the next start links to packet-host,
#      runs normally and rewrites the file there; packet-host copies the
#      packet.ini beside it there; nothing lands beside the programs;
#   2. a symlink in a station directory, to the program in that read-only
#      directory, started by its path and through $PATH: the settings file
#      is written beside the link.
# As root (CI) the programs run as the user "nobody", for whom the install
# directory is read-only as for any operator.
# Usage: station_layouts.sh BUILD_DIR
set -eu

. "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xprop dbus-run-session dbus-send

if [ "${E2E_INNER:-}" = "" ]; then
    BUILD=$(cd "$1" && pwd)
    outer_start layouts
    outer_cleanup_more() { chmod -R u+w "$TMP" 2>/dev/null || true; }
    chmod 755 "$TMP"
    mkdir -p "$TMP/install" "$TMP/home" "$TMP/linkstation" "$TMP/logs"
    cp "$BUILD/src/skimbrel" "$BUILD/host/packet-host" "$BUILD/tools/tolvane.fon" \
        "$(dirname "$0")/../../host/packet.ini" "$TMP/install/"
    chmod 555 "$TMP/install"
    # The user nobody may not be able to read the source tree: it runs copies.
    cp "$0" "$TMP/station_layouts.sh"
    cp "$E2E_HERE/lib.sh" "$TMP/lib.sh"
    cp "$(dirname "$0")/../testbus.conf" "$TMP/testbus.conf"
    cp "${E2E_XDISPLAY:-$(dirname "$0")/../../scripts/xdisplay.sh}" "$TMP/xdisplay.sh"
    AS=""
    if [ "$(id -u)" = 0 ]; then
        need_tools setpriv
        chown -R 65534:65534 "$TMP/home" "$TMP/linkstation" "$TMP/logs"
        AS="setpriv --reuid=65534 --regid=65534 --clear-groups --"
    fi
    start_xvfb "$TMP" || fail "Xvfb did not start"
    # shellcheck disable=SC2086
    cd "$TMP"
    E2E_INNER=1 E2E_TMP="$TMP" E2E_XDISPLAY="$TMP/xdisplay.sh" HOME="$TMP/home" \
        XDG_DATA_HOME="$TMP/home/data" $AS dbus-run-session --config-file="$TMP/testbus.conf" \
        -- sh "$TMP/station_layouts.sh"
    exit $?
fi

TMP=$E2E_TMP
PIDS=""
cleanup_inner() {
    [ "$?" = 0 ] || tail -n 20 "$TMP"/logs/*.log >&2 || true
    # shellcheck disable=SC2086
    stop_children $PIDS
}
trap cleanup_inner EXIT
trap 'exit 1' INT TERM
export QT_QPA_PLATFORM=xcb
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
start_openbox "$TMP/logs/openbox.log" || fail "openbox did not start"
PIDS="$PIDS $WM"

STATION=$TMP/home/data/skimbrel
six_lines() { [ "$(tr -cd '\n' <"$1" | wc -c)" = 6 ] && grep -q '^FONT_SIZE=' "$1"; }

# first_run DIR COMMAND...: the first-run message, answered, leaves DIR/skimbrel.ini.
first_run() {
    _dir=$1
    shift
    (cd "$TMP" && exec "$@") >>"$TMP/logs/skimbrel.log" 2>&1 &
    _pid=$!
    PIDS="$PIDS $_pid"
    wait_for 20 has_window SKIMBREL || fail "$*: no first-run message ($(cat "$TMP/logs/skimbrel.log"))"
    ! has_window "Skimbrel V1.02" || fail "$*: main window on the first run"
    xdotool windowactivate --sync "$(visible_window SKIMBREL)" key --clearmodifiers Return
    wait_exit "$_pid" 20 || fail "$*: the first run did not end"
    six_lines "$_dir/skimbrel.ini" || fail "$*: no first-run settings in $_dir"
}

# ---- 1. A read-only install directory.
[ ! -w "$TMP/install" ] || fail "the install directory is writable for this user"
log "read-only install: first start"
first_run "$STATION" "$TMP/install/skimbrel"
[ -d "$STATION/text" ] || fail "the per-user station has no text/ folder"
[ ! -e "$TMP/install/skimbrel.ini" ] || fail "settings beside the programs"

(cd "$TMP" && exec "$TMP/install/packet-host" --demo --rate 4 --seed 7) \
    >"$TMP/logs/packet-host.log" 2>&1 &
PIDS="$PIDS $!"
wait_for 20 host_on_bus || fail "packet-host did not come on the bus"
cmp "$STATION/packet.ini" "$TMP/install/packet.ini" ||
    fail "packet-host did not put its packet.ini in the per-user station"

log "read-only install: second start"
# A changed view in the file must come back and be written again on close.
sed -i 's/^WORD_WRAP=.*/WORD_WRAP=FALSE\r/' "$STATION/skimbrel.ini"
(cd "$TMP" && exec "$TMP/install/skimbrel") >>"$TMP/logs/skimbrel.log" 2>&1 &
SK=$!
PIDS="$PIDS $SK"
wait_for 20 has_window "Skimbrel V1.02" || fail "the second start shows no main window"
sleep 1
! has_window SKIMBREL || fail "a message on the second start ($(cat "$TMP/logs/skimbrel.log"))"
rm -f "$STATION/skimbrel.ini"
xdotool windowactivate --sync "$(visible_window "Skimbrel V1.02")" key --clearmodifiers Escape
wait_exit "$SK" 20 || fail "the second start did not end on ESC"
six_lines "$STATION/skimbrel.ini" || fail "the close wrote no settings in the per-user station"
grep -q '^WORD_WRAP=FALSE' "$STATION/skimbrel.ini" || fail "the settings read were not the per-user ones"
# shellcheck disable=SC2010,SC2143 # the names a program might write
[ -z "$(ls "$TMP/install" | grep -v -e '^skimbrel$' -e '^packet-host$' -e '^tolvane.fon$' -e '^packet.ini$')" ] ||
    fail "files beside the programs: $(ls "$TMP/install")"

# ---- 2. A symlink in a station directory.
ln -s "$TMP/install/skimbrel" "$TMP/linkstation/skimbrel"
log "symlink: started by its path"
first_run "$TMP/linkstation" "$TMP/linkstation/skimbrel"
rm "$TMP/linkstation/skimbrel.ini"
log "symlink: started through PATH"
first_run "$TMP/linkstation" env PATH="$TMP/linkstation:$PATH" skimbrel
log "ok"
