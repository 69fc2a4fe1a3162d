#!/bin/sh
# End-to-end test of skimbrel --match callsign and --log under Xvfb and
# openbox, on a private session bus, fed by packet-host --stdin through a pipe.
#   callsign_log.sh BUILD_DIR callsign   a text not in callsign form is refused
#       at Set; 20 updates with the callsign in many forms: exactly the right
#       ones are shown, and the log (relative: in text/) holds exactly those
#       records in order, byte for byte, each after a stamp of the local time.
#       A log that is a dangling symlink is refused, its target never made.
#   callsign_log.sh BUILD_DIR twocopies  two copies log large records into one
#       file: every record whole, none interleaved, each copy's in order.
#   callsign_log.sh BUILD_DIR fulldisk   a log on a small tmpfs that fills: the
#       failure told once, the watch goes on, the resumption told with the
#       number of records missed, the next failure told again.
set -eu

BUILD=$(cd "$1" && pwd)
MODE=$2
E2E_LOGS="skimbrel.log skimbrel2.log packet-host.log"
. "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xprop dbus-run-session dbus-send python3

if [ "${E2E_INNER:-}" = "" ]; then
    outer_start callsign
    MOUNTED=""
    outer_cleanup_more() { [ -z "$MOUNTED" ] || umount "$MOUNTED" 2>/dev/null || true; }

    if [ "$MODE" = fulldisk ]; then
        mkdir "$TMP/small"
        if ! mount -t tmpfs -o size=64k,mode=0700 tmpfs "$TMP/small" 2>"$TMP/mount.err"; then
            echo "skip: cannot mount a small tmpfs here: $(cat "$TMP/mount.err")"
            exit 77
        fi
        MOUNTED=$TMP/small
    fi
    install_station
    start_xvfb "$TMP" || fail "Xvfb did not start or does not answer"
    run_inner "$BUILD" "$MODE"
fi

# Inner part: on the private bus.
inner_start
inner_x11
# A zone 5 h 30 min east of UTC, written out so that no zone data is needed.
export TZ=XST-5:30

# window_of PID [TITLE]: the visible main window of that process.
window_of() {
    xdotool search --all --onlyvisible --pid "$1" --name "^${2:-Skimbrel V1.02}\$" 2>/dev/null |
        head -n 1
}
has_window_of() { [ -n "$(window_of "$@")" ]; }

printf 'TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=\r\n' \
    >"$STATION/skimbrel.ini"

start_fed_host

# start_copy STDERR ARGS...: a copy of skimbrel in the station; sets COPY
# (its pid) and WIN (its main window).
start_copy() {
    _err=$1
    shift
    (cd "$STATION" && exec ./skimbrel "$@") >"$_err" 2>&1 &
    COPY=$!
    PIDS="$PIDS $COPY"
    wait_for 30 has_window_of "$COPY" || fail "main window not shown ($(cat "$_err"))"
    WIN=$(window_of "$COPY")
}

# set_watch PID WIN TEXT: TEXT typed into the input box in place of what it
# held, then Alt+S.
set_watch() {
    activate "$2"
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 40 "$3"
    xdotool key --clearmodifiers alt+s
}
watching() { wait_for 10 has_window_of "$1" "'$2'  -:Is Being Watched For By Skimbrel V1.02"; }

# capture WIN NAME: Capt, NAME typed into the real Save As dialog.
capture() {
    activate "$1"
    xdotool key --clearmodifiers alt+a
    wait_for 20 sh -c "xdotool search --onlyvisible --name '^Save To File\$' | grep -q ." ||
        fail "no Save As dialog"
    activate "$(xdotool search --onlyvisible --name '^Save To File$' | head -n 1)"
    sleep 0.3
    xdotool type --delay 30 "$2"
    xdotool key --clearmodifiers Return
    wait_for 20 test -f "$STATION/text/$2" || fail "capture $2 not written"
}

# check.py: splits a log at its stamp lines and compares the records.
cat >"$TMP/check.py" <<'PY'
import datetime, re, sys
STAMP = re.compile(rb"== (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) ([+-])(\d\d)(\d\d)\r\n")

def records(path):
    data = open(path, "rb").read()
    out, start, stamps = [], None, []
    for m in STAMP.finditer(data):
        if start is None:
            assert m.start() == 0, f"text before the first stamp: {data[:80]!r}"
        else:
            out.append(data[start:m.start()])
        stamps.append(m)
        start = m.end()
    if start is not None:
        out.append(data[start:])
    assert data == b"" or stamps, f"no stamp in {data[:80]!r}"
    return out, stamps

def stamps_are_local(stamps):
    # TZ=XST-5:30: the local time is UTC + 5:30, and the stamp says so.
    now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
    local = now + datetime.timedelta(hours=5, minutes=30)
    for m in stamps:
        assert m.group(2, 3, 4) == (b"+", b"05", b"30"), m.group(0)
        t = datetime.datetime.strptime(m.group(1).decode(), "%Y-%m-%d %H:%M:%S")
        assert abs((local - t).total_seconds()) < 300, (m.group(0), local)

mode = sys.argv[1]
if mode == "count":  # records in the log, or 0 while it has none
    try:
        print(len(records(sys.argv[2])[0]))
    except FileNotFoundError:
        print(0)
elif mode == "exact":  # the log holds exactly these records, in order
    got, stamps = records(sys.argv[2])
    want = [l.encode("latin-1") + b"\r\n" for l in open(sys.argv[3], encoding="latin-1").read().splitlines()]
    assert got == want, "log records:\n" + "\n".join(map(repr, got)) + "\nwanted:\n" + "\n".join(map(repr, want))
    stamps_are_local(stamps)
elif mode == "shared":  # two copies' records: each whole, each copy's in order
    got, stamps = records(sys.argv[2])
    count = int(sys.argv[3])
    body = lambda n: (f"fm Q1ABC to APRS #{n:04d} K1ZZ " + chr(ord("a") + n % 26) * (3000 + 37 * n)).encode() + b"\r\n"
    assert len(got) == 2 * count, f"{len(got)} records, not {2 * count}"
    # Each copy writes 0, 1, 2, ... in order: the log is a merge of two
    # ascending runs of whole records.
    runs = [[], []]
    for r in got:
        m = re.match(rb"fm Q1ABC to APRS #(\d{4}) ", r)
        assert m, f"a torn record: {r[:60]!r}...{r[-20:]!r}"
        n = int(m.group(1))
        assert r == body(n), f"record {n} is not whole: {len(r)} bytes"
        for run in runs:
            if (run[-1] if run else -1) == n - 1:
                run.append(n)
                break
        else:
            raise AssertionError(f"record {n} out of its copy's order")
    assert runs[0] == runs[1] == list(range(count)), "records missing"
    stamps_are_local(stamps)
PY
log_records() { python3 "$TMP/check.py" count "$1"; }
has_records() { [ "$(log_records "$1")" -ge "$2" ]; }

case "$MODE" in
callsign)
    # A log that is a symlink to nothing: refused before any window, and
    # its target never made.
    ln -s "$TMP/nowhere/made.log" "$STATION/text/link.log"
    mkdir "$TMP/nowhere"
    set +e
    (cd "$STATION" && exec ./skimbrel --log link.log) >"$TMP/link.err" 2>&1
    status=$?
    set -e
    [ "$status" = 1 ] || fail "a dangling log link: exit $status ($(cat "$TMP/link.err"))"
    grep -q "^skimbrel: cannot log to $STATION/text/link.log: it is a symbolic link\$" \
        "$TMP/link.err" || fail "a dangling log link: $(cat "$TMP/link.err")"
    [ ! -e "$TMP/nowhere/made.log" ] || fail "the log link's target was made"
    [ -L "$STATION/text/link.log" ] || fail "the log link was replaced"

    start_copy "$TMP/skimbrel.log" --match callsign --log heard.log
    # Not a callsign in form: the watch stays unset and stderr says why.
    set_watch "$COPY" "$WIN" "K1ZZ-16"
    wait_for 10 grep -q "'K1ZZ-16' is not watched: --match callsign takes a callsign" \
        "$TMP/skimbrel.log" || fail "no status line for a text not in callsign form"
    has_window_of "$COPY" || fail "the caption changed for a refused text"
    feed "fm K1ZZ-16 to APRS #00 never shown"
    set_watch "$COPY" "$WIN" "K1ZZ"
    watching "$COPY" K1ZZ || fail "Set did not start the watch for K1ZZ"

    # The updates, and the ones a whole-callsign watch for K1ZZ shows.
    cat >"$TMP/updates" <<'U'
+fm K1ZZ-7 to APRS ctl UI^ pid F0 #01
-fm K1ZZA to APRS ctl UI^ pid F0 #02
-fm AK1ZZ to APRS ctl UI^ pid F0 #03
+fm K1ZZ-12 to APRS ctl UI^ pid F0 #04
+k1zz>APRS,TCPIP*,qAC,T2EU:!4903.50N/07201.75W- #05
+Q2AB>APRS,Q1DI,K1ZZ*,WIDE2-1:>digipeated #06
+fm Q5BBS to Q2DEF ctl I00^ pid F0 #07 heard K1ZZ
-fm K1ZZ-16 to APRS ctl UI^ pid F0 #08
-fm Q1ABC-9 to APRS ctl UI^ pid F0 #09
+fm K1ZZ to Q5BBS ctl SABM+ #10
-fm 9K1ZZ to APRS ctl UI^ #11
-fm K1ZZ9 to APRS ctl UI^ #12
-fm K1ZZ-05 to APRS ctl UI^ #13
-fm K1Z to APRS ctl UI^ #14
+K1ZZ-15>APRS:#15
-fm Q3NOD-2 to ID ctl UI^ pid F0 #16 QNODE
+#17 via Q1DI,K1ZZ-3*,WIDE2
+#18 k1zZ-1 de Q5BBS
+#19 <K1ZZ> QRV
-#20 K1ZZZ QRT
U
    grep '^+' "$TMP/updates" | cut -c2- >"$TMP/wanted"
    while IFS= read -r line; do feed "${line#?}"; done <"$TMP/updates"
    feed "fm Q9END to APRS #21 the last K1ZZ"
    echo "fm Q9END to APRS #21 the last K1ZZ" >>"$TMP/wanted"
    wait_for 30 has_records "$STATION/text/heard.log" "$(wc -l <"$TMP/wanted")" ||
        fail "the log holds $(log_records "$STATION/text/heard.log") records"
    sleep 0.5
    python3 "$TMP/check.py" exact "$STATION/text/heard.log" "$TMP/wanted" ||
        fail "the log is not the shown updates"
    # The views show the same: a capture holds exactly those, then CR LF.
    capture "$WIN" seen.txt
    python3 - "$STATION/text/seen.txt" "$TMP/wanted" <<'PY' || fail "the view is not the shown updates"
import sys
got = open(sys.argv[1], "rb").read()
want = b"".join(l.encode("latin-1") + b"\r\n" for l in open(sys.argv[2], encoding="latin-1").read().splitlines()) + b"\r\n"
assert got == want, (got, want)
PY
    kill -0 "$COPY" || fail "skimbrel ended"
    ;;
twocopies)
    SHARED=$TMP/shared.log
    start_copy "$TMP/skimbrel.log" --match callsign --log "$SHARED"
    FIRST=$COPY
    FIRSTWIN=$WIN
    start_copy "$TMP/skimbrel2.log" --log "$SHARED"
    set_watch "$FIRST" "$FIRSTWIN" K1ZZ
    watching "$FIRST" K1ZZ || fail "the first copy does not watch"
    set_watch "$COPY" "$WIN" K1ZZ
    watching "$COPY" K1ZZ || fail "the second copy does not watch"
    COUNT=120
    python3 - "$COUNT" >"$TMP/big" <<'PY'
import sys
for n in range(int(sys.argv[1])):
    print(f"fm Q1ABC to APRS #{n:04d} K1ZZ " + chr(ord("a") + n % 26) * (3000 + 37 * n))
PY
    cat "$TMP/big" >&3
    wait_for 60 has_records "$SHARED" $((2 * COUNT)) ||
        fail "the shared log holds $(log_records "$SHARED") records"
    sleep 0.5
    python3 "$TMP/check.py" shared "$SHARED" "$COUNT" || fail "the shared log is torn"
    ! grep -q "cannot be written" "$TMP/skimbrel.log" "$TMP/skimbrel2.log" ||
        fail "a copy could not write"
    ;;
fulldisk)
    SMALL=$TMP/small
    start_copy "$TMP/skimbrel.log" --log "$SMALL/heard.log"
    set_watch "$COPY" "$WIN" K1ZZ
    watching "$COPY" K1ZZ || fail "Set did not start the watch"
    big() { feed "fm K1ZZ to APRS $1 $(python3 -c 'print("x" * 4500)')"; }
    feed "fm K1ZZ to APRS #1 before"
    wait_for 20 has_records "$SMALL/heard.log" 1 || fail "the first record not written"
    # The disk fills: records larger than what is left are refused whole.
    dd if=/dev/zero of="$SMALL/filler" bs=1024 2>/dev/null || true
    big "#2 full"
    wait_for 20 grep -q "skimbrel: the log $SMALL/heard.log cannot be written" "$TMP/skimbrel.log" ||
        fail "the full disk was not told"
    big "#3 full"
    big "#4 full"
    feed "fm Q1ABC to APRS #5 not watched"
    sleep 1
    kill -0 "$COPY" || fail "skimbrel ended on a full disk"
    [ "$(grep -c 'cannot be written' "$TMP/skimbrel.log")" = 1 ] ||
        fail "the full disk was told more than once: $(cat "$TMP/skimbrel.log")"
    rm "$SMALL/filler"
    feed "fm K1ZZ to APRS #6 freed"
    wait_for 20 grep -q "skimbrel: the log $SMALL/heard.log is written again; 3 records missed\$" \
        "$TMP/skimbrel.log" || fail "the resumption was not told: $(cat "$TMP/skimbrel.log")"
    # The watch went on: every hit is in the view, logged or not.
    capture "$WIN" seen.txt
    for n in 1 2 3 4 6; do
        grep -q "#$n " "$STATION/text/seen.txt" || fail "hit #$n not shown"
    done
    ! grep -q "#5 " "$STATION/text/seen.txt" || fail "an update without the callsign was shown"
    # Full again: told again.
    dd if=/dev/zero of="$SMALL/filler" bs=1024 2>/dev/null || true
    big "#7 full again"
    wait_for 20 sh -c "[ \$(grep -c 'cannot be written' '$TMP/skimbrel.log') = 2 ]" ||
        fail "the second full disk was not told: $(cat "$TMP/skimbrel.log")"
    rm "$SMALL/filler"
    printf '%s\n' "fm K1ZZ to APRS #1 before" "fm K1ZZ to APRS #6 freed" >"$TMP/wanted"
    python3 "$TMP/check.py" exact "$SMALL/heard.log" "$TMP/wanted" ||
        fail "the log does not hold exactly the whole records"
    ;;
*)
    fail "unknown mode $MODE"
    ;;
esac
log "status lines: $(cat "$TMP/skimbrel.log")"
log "ok"
