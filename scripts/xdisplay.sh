# shellcheck shell=sh
# Shell functions for a private X display with a window manager, for the
# end-to-end tests and the screenshot command. Source it; POSIX sh.

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
wait_for() {
    _limit=$(($1 * 10))
    shift
    _i=0
    until "$@" >/dev/null 2>&1; do
        _i=$((_i + 1))
        [ "$_i" -lt "$_limit" ] || return 1
        sleep 0.1
    done
}

# start_xvfb DIR: Xvfb on the first free display at 96 dpi, its log and
# display number kept in DIR. Sets XVFB (its pid) and exports DISPLAY.
# -noreset: by default the server resets when its last client leaves (the
# probe below, for one), and drops a client that is connecting just then; on
# a loaded machine that was often the window manager.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
        3>"$1/display" >"$1/xvfb.log" 2>&1 &
    # shellcheck disable=SC2034 # for the caller to stop
    XVFB=$!
    wait_for 20 grep -q '[0-9]' "$1/display" || return 1
    DISPLAY=":$(tr -dc 0-9 <"$1/display")"
    export DISPLAY
    wait_for 10 xprop -root
}

# wm_checked: the root window's _NET_SUPPORTING_WM_CHECK names a window that
# exists and names itself the same way, as a running manager's window does.
wm_checked() {
    _w=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$_w" ] &&
        xprop -id "$_w" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $_w\$"
}

_openbox_ready() { kill -0 "$WM" && wm_checked; }

# start_openbox LOG: openbox on $DISPLAY, once it manages windows. Sets WM.
# Without a window manager no window becomes active.
start_openbox() {
    # A manager that ended leaves its property on the root window; taken
    # for the new one's, it would let windows map before anyone manages them.
    xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
    openbox >"$1" 2>&1 &
    WM=$!
    # A loaded machine (a sanitizer build's tests side by side) can take long.
    wait_for 60 _openbox_ready && return 0
    echo "openbox did not manage $DISPLAY; its log:" >&2
    tail -5 "$1" >&2
    return 1
}

# own_child PID: PID is still a child of this shell, running or ended and not
# yet waited for. Once the shell has reaped a child (at any later command it
# waits for), its number is free, and on a busy machine soon another
# process's: then this fails. Reads /proc without a fork, so that the shell
# reaps nothing between this test and a kill that follows it.
own_child() {
    case $1 in '' | *[!0-9]*) return 1 ;; esac
    read -r _stat 2>/dev/null <"/proc/$1/stat" || return 1
    _stat=${_stat##*) }
    _stat=${_stat#* }
    [ "${_stat%% *}" = "$$" ]
}

# stop_children PID...: sends SIGTERM to those of the PIDs that are still this
# shell's children, then waits for them all. Never signals a number that
# has passed to another process, another test's X server for one.
stop_children() {
    for _pid in "$@"; do
        ! own_child "$_pid" || kill "$_pid" 2>/dev/null || true
    done
    for _pid in "$@"; do
        ! own_child "$_pid" || wait "$_pid" 2>/dev/null || true
    done
}

# inner_start: begins the inner part of an end-to-end script, the part that
# runs on its private bus. Sets TMP and STATION from the outer part's E2E_TMP
# and an empty PIDS; on exit, descriptor 3 (a feed) is closed and every
# process in PIDS that is still this shell's child is stopped.
inner_start() {
    TMP=$E2E_TMP
    # shellcheck disable=SC2034 # for the caller
    STATION=$TMP/station
    PIDS=""
    trap inner_cleanup EXIT
    trap 'exit 1' INT TERM
}
inner_cleanup() {
    exec 3>&- 2>/dev/null || true
    # shellcheck disable=SC2086
    stop_children $PIDS
}
