# shellcheck shell=sh
# Shell functions for a private headless Wayland compositor, for the
# end-to-end tests. Source it after xdisplay.sh (for wait_for); POSIX sh.
#
# sway refuses to run as root, so as root the compositor runs as nobody; its
# runtime directory is its own, and the clients reach its socket by path.

# as_compositor_user COMMAND... &: becomes COMMAND, run as the compositor's
# user. Only for the background: the exec makes $! the compositor itself, so
# that stopping $! stops it rather than orphan it.
as_compositor_user() {
    if [ "$(id -u)" = 0 ]; then
        exec setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"
    else
        exec "$@"
    fi
}

# compositor_user_ok: the compositor's user can be had (setpriv as root).
compositor_user_ok() {
    [ "$(id -u)" != 0 ] || { command -v setpriv >/dev/null 2>&1 && id nobody >/dev/null 2>&1; }
}

# _compositor_dir DIR: DIR/compositor, owned by the compositor's user, and
# DIR itself passable for that user. Sets WL_RUNTIME.
_compositor_dir() {
    WL_RUNTIME=$1/compositor
    mkdir -p "$WL_RUNTIME"
    # A socket left by an earlier compositor would pass for the new one's.
    rm -f "$WL_RUNTIME"/wayland-* "$WL_RUNTIME"/sway-ipc*
    chmod 711 "$1"
    chmod 700 "$WL_RUNTIME"
    [ "$(id -u)" != 0 ] || chown nobody:"$(id -g nobody)" "$WL_RUNTIME"
}

# _wait_socket LOG: waits for the compositor's socket; exports WAYLAND_DISPLAY
# as its full path, and a runtime directory of the clients' own.
_wait_socket() {
    wait_for 30 sh -c "ls '$WL_RUNTIME' | grep -qx 'wayland-[0-9]*'" || {
        echo "the compositor did not start; its log:" >&2
        tail -n 15 "$1" >&2
        return 1
    }
# shellcheck disable=SC2010 # the compositor names its socket itself
    WAYLAND_DISPLAY=$WL_RUNTIME/$(ls "$WL_RUNTIME" | grep -x 'wayland-[0-9]*' | head -n 1)
    XDG_RUNTIME_DIR=$(dirname "$WL_RUNTIME")/client-runtime
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export WAYLAND_DISPLAY XDG_RUNTIME_DIR
    unset DISPLAY
}

# start_sway DIR CONFIG: headless sway, its log in DIR/sway.log. Sets WL_PID
# and exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK.
start_sway() {
    _compositor_dir "$1"
    cp "$2" "$WL_RUNTIME/sway.conf"
    chmod 644 "$WL_RUNTIME/sway.conf"
    as_compositor_user env -i HOME="$WL_RUNTIME" XDG_RUNTIME_DIR="$WL_RUNTIME" PATH="$PATH" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway ${SWAY_DEBUG:+-d} -c "$WL_RUNTIME/sway.conf" >"$1/sway.log" 2>&1 &
    # shellcheck disable=SC2034 # for the caller to stop
    WL_PID=$!
    _wait_socket "$1/sway.log" || return 1
    wait_for 10 sh -c "ls '$WL_RUNTIME' | grep -q '^sway-ipc'" || return 1
# shellcheck disable=SC2010 # sway names its socket itself
    SWAYSOCK=$WL_RUNTIME/$(ls "$WL_RUNTIME" | grep '^sway-ipc' | head -n 1)
    export SWAYSOCK
    wait_for 10 swaymsg -t get_outputs
}

# start_weston DIR: headless weston with its desktop shell, its log in
# DIR/weston.log. Sets WL_PID and exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR.
start_weston() {
    _compositor_dir "$1"
    as_compositor_user env -i HOME="$WL_RUNTIME" XDG_RUNTIME_DIR="$WL_RUNTIME" PATH="$PATH" \
        weston --backend=headless-backend.so --width=1280 --height=800 --idle-time=0 \
        --no-config >"$1/weston.log" 2>&1 &
    # shellcheck disable=SC2034 # for the caller to stop
    WL_PID=$!
    _wait_socket "$1/weston.log"
}
