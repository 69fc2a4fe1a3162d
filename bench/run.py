#!/usr/bin/env python3
"""Runs every benchmark once and prints one table of ratios, each figure
beside the baseline measured in the same run. Started by bench/run.sh on a
private session bus; see docs/benchmarks.md."""
import argparse
import glob
import json
import os
import select
import subprocess
import sys
import time

CLK = os.sysconf("SC_CLK_TCK")


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True, help="the build directory")
    p.add_argument("--quick", action="store_true", help="small counts, for the test suite")
    p.add_argument("--only", default="", metavar="GROUP[,GROUP]",
                   help="only these groups of rows: " + ", ".join(GROUPS))
    p.add_argument("--window-wrapper", default="", metavar="COMMAND",
                   help="runs the window under this (valgrind, perf record), for profiling")
    p.add_argument("--channel-seconds", type=int, default=0, metavar="S",
                   help="the channel row's length (60, or 1 with --quick)")
    a = p.parse_args()
    unknown = [g for g in a.only.split(",") if g and g not in GROUPS]
    if unknown:
        p.error("unknown group: " + ", ".join(unknown))
    return a


# The groups of rows, in the order a run measures them; --only picks some.
GROUPS = ("core", "flood", "latency", "fanout", "channel", "idle", "restart", "rss", "grep")


ARGS = parse_args()
B = ARGS.build
QUICK = ARGS.quick
HOST = os.path.join(B, "host", "packet-host")
FEED = os.path.join(B, "bench", "bench_feed")
BARE = os.path.join(B, "bench", "bench_bareclient")
WINDOW = os.path.join(B, "bench", "bench_window")
CORE = os.path.join(B, "bench", "bench_core")
FONT = os.path.join(B, "tools", "tolvane.fon")

N_FLOOD = 3000 if QUICK else 100000
N_FANOUT = 500 if QUICK else 20000
N_RSS = 20000 if QUICK else 1000000
IDLE_S = 1.0 if QUICK else 5.0
CHANNEL_S = ARGS.channel_seconds or (1 if QUICK else 60)  # a full run's: a minute
LATENCY = [(50, 25 if QUICK else 500), (2000, 1000 if QUICK else 10000)]

ROWS = []
FLOOD_RSS = []  # the window's resident memory after the full-speed flood, its row's place


def row(measure, figure, baseline, ratio, target="", check=""):
    ROWS.append((measure, figure, baseline, ratio, target, check))


def ratio_text(a, b):
    if b is None or a is None:
        return "-"
    if b == 0:
        return "0/0" if a == 0 else "inf"
    return f"{a / b:.2f}"


def say(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


# --- processes ---------------------------------------------------------------

class Host:
    """packet-host --stdin on the private bus; its standard input is ours."""

    def __init__(self):
        self.p = subprocess.Popen([HOST, "--stdin"], stdin=subprocess.PIPE,
                                  stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
        while True:  # its first status line says it owns the name
            line = self.p.stderr.readline().decode(errors="replace")
            if not line:
                raise RuntimeError("packet-host did not start")
            if "serving" in line:
                break

    def feed(self, count, rate=0, half=False, shown_every=0):
        args = [FEED, "--count", str(count)]
        if rate:
            args += ["--rate", str(rate)]
        if half:
            args.append("--half")
        if shown_every:
            args += ["--shown-every", str(shown_every)]
        return subprocess.Popen(args, stdout=self.p.stdin)

    def end(self):
        try:
            self.p.stdin.close()
        except OSError:
            pass
        try:
            self.p.wait(30)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()


def client(args, env=None):
    p = subprocess.Popen(args, stdout=subprocess.PIPE, env=env)
    line = p.stdout.readline().decode()
    if not line.startswith("ready"):
        p.kill()
        raise RuntimeError(f"{os.path.basename(args[0])} did not link")
    p.ready = line.strip()
    return p


def result(p):
    line = p.stdout.readline().decode()
    p.wait(60)
    return json.loads(line) if line.strip() else {"received": 0, "lost": -1, "disorder": 0}


def window_args(*more):
    return [*ARGS.window_wrapper.split(), WINDOW, "--font", FONT, *more]


def run_pair(make_client, count, rate=0, half=False):
    host = Host()
    c = client(make_client(count))
    feeder = host.feed(count, rate, half)
    r = result(c)
    feeder.wait()
    host.end()
    return r


def intact(**results):
    """The check of a row's clients, by name (bare=..., window=...): each
    one that lost or disordered updates is named with what it saw."""
    bad = []
    for who, r in results.items():
        lost, disorder, seq = r.get("lost"), r.get("disorder"), r.get("sequence_disorder")
        if lost or disorder or seq:
            text = f"{who}: LOST {lost} DISORDER {disorder}"
            bad.append(text + (f" (sequence {seq:.0f})" if seq else ""))
    return "; ".join(bad) if bad else "none lost, in order"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK


def switches(pid):
    """Times the process's threads went to sleep and were woken, so far."""
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except OSError:
            pass  # a thread that ended
    return total


def wakeups_per_s(pid, seconds):
    before = switches(pid)
    time.sleep(seconds)
    return (switches(pid) - before) / seconds


def bus_daemon_pid():
    parent = os.getppid()
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                text = f.read()
        except OSError:
            continue
        comm = text[text.index("(") + 1:text.rindex(")")]
        ppid = int(text.rsplit(")", 1)[1].split()[1])
        if comm == "dbus-daemon" and ppid == parent:
            return int(stat.split("/")[2])
    return None


# --- in-process figures --------------------------------------------------------

def core_figures():
    say("filter core and window arrival path (bench_core)")
    args = [CORE, "--benchmark_format=json",
            "--benchmark_min_time=" + ("0.01" if QUICK else "0.2")]
    out = subprocess.run(args, check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    by = {b["name"]: b for b in json.loads(out)["benchmarks"]}

    def mbs(name, side):
        """MB/s of one side (side_ns) or of its memmem baseline (base_ns)."""
        return by[name]["bytes"] / by[name][side] * 1e3

    # The baseline searches for the same watched text: a miss costs the same
    # by construction, and what the filter adds shows in the hit rows. For
    # every-hit it also copies each hit once into a buffer, the least a hit
    # takes, since memmem alone stops at the hit while a hit is shown whole.
    def base(mix):
        return "memmem + copy" if mix == "every-hit" else "memmem"

    for kind, label in (("filter", "filter core"), ("callsign", "filter core, --match callsign")):
        for mix in ["typical", "every-hit", "1MB-miss", "1MB-hit", "16MB-miss", "16MB-hit"]:
            a, b = mbs(f"{kind}/{mix}", "side_ns"), mbs(f"{kind}/{mix}", "base_ns")
            row(f"{label}, {mix}", f"{a:,.0f} MB/s", f"{base(mix)} {b:,.0f} MB/s",
                ratio_text(a, b), ">= 0.5")
    # Pattern mode against PCRE2's JIT alone with the same pattern over the
    # same arrivals; for every-hit with the same copy of each hit.
    for mix in ["typical", "every-hit", "16MB-miss", "16MB-hit"]:
        a, b = mbs(f"pattern/{mix}", "side_ns"), mbs(f"pattern/{mix}", "base_ns")
        jit = "pcre2_jit_match + copy" if mix == "every-hit" else "pcre2_jit_match"
        row(f"filter core, --match pattern, {mix}", f"{a:,.0f} MB/s", f"{jit} {b:,.0f} MB/s",
            ratio_text(a, b), ">= 0.5")
    t8, t1 = by["list8/typical"]["side_ns"], by["list8/typical"]["base_ns"]
    row("filter core, 8 callsigns vs 1, typical: time", f"{t8 / 1e3:,.0f} us",
        f"1 callsign {t1 / 1e3:,.0f} us", ratio_text(t8, t1), "<= 2")
    th, tp = by["highlight/repaint"]["side_ns"], by["highlight/repaint"]["base_ns"]
    row("full repaint of a view of hits, --highlight vs without", f"{th / 1e3:,.0f} us",
        f"plain {tp / 1e3:,.0f} us", ratio_text(th, tp), "<= 1.5")
    for mix in ["typical", "every-hit", "1MB-hit", "16MB-hit"]:
        a, b = mbs("window/" + mix, "side_ns"), mbs("window/" + mix, "base_ns")
        row(f"window arrival path, {mix}", f"{a:,.1f} MB/s", f"{base(mix)} {b:,.0f} MB/s",
            ratio_text(a, b), ">= 0.5" if mix == "every-hit" else "")
    t1 = by["window/1MB-hit"]["side_ns"]
    t16 = by["window/16MB-hit"]["side_ns"] / 16
    row("window, 16 MB arrival: time per MB", f"{t16 / 1e6:.2f} ms", f"1 MB {t1 / 1e6:.2f} ms",
        ratio_text(t16, t1), "<= 1")


def rss_figures():
    say(f"resident memory over {N_RSS:,} shown arrivals")
    out = subprocess.run([WINDOW, "--rss", str(N_RSS)], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout
    r = json.loads(out.decode().strip().splitlines()[-1])
    base, end = r["rss_base_kb"] / 1024, r["rss_end_kb"] / 1024
    row(f"window RSS after {N_RSS:,} shown arrivals", f"{end:.1f} MB", f"after 10,000 {base:.1f} MB",
        ratio_text(end, base), "<= +3 MB", f"{end - base:+.1f} MB")


# --- through packet-host ---------------------------------------------------------

def flood_figures():
    say(f"end to end, {N_FLOOD:,} updates at full speed")
    rates = {}
    FLOOD_RSS.clear()
    for half in (False, True):
        bare = run_pair(lambda n: [BARE, "--count", str(n)], N_FLOOD, half=half)
        win = run_pair(lambda n: window_args("--count", str(n)), N_FLOOD, half=half)
        rates[half] = bare["rate"]
        if not half:
            FLOOD_RSS[:] = [win.get("rss_kb", 0) / 1024]
        what = "half shown" if half else "every update shown"
        row(f"window vs bare client, {what}", f"{win['rate']:,.0f} upd/s",
            f"bare {bare['rate']:,.0f} upd/s", ratio_text(win["rate"], bare["rate"]),
            ">= 0.5" if not half else "", intact(bare=bare, window=win))
    FLOOD_RSS.append(len(ROWS))
    return rates[False]


def latency_figures():
    for rate, count in LATENCY:
        say(f"latency at {rate}/s")
        bare = run_pair(lambda n: [BARE, "--count", str(n)], count, rate=rate)
        win = run_pair(lambda n: window_args("--latency", "--count", str(n)), count, rate=rate)
        if rate == LATENCY[0][0] and FLOOD_RSS:
            kept_up = win.get("rss_kb", 0) / 1024
            row(f"window RSS after the {N_FLOOD:,}-update flood", f"{FLOOD_RSS[0]:.1f} MB",
                f"kept up at {rate}/s {kept_up:.1f} MB", ratio_text(FLOOD_RSS[0], kept_up), "",
                f"{FLOOD_RSS[0] - kept_up:+.1f} MB")
            ROWS.insert(FLOOD_RSS[1], ROWS.pop())
        for key, label in (("median_ms", "median"), ("p99_ms", "p99")):
            target = "< 16 ms" if rate == 2000 and key == "p99_ms" else ""
            row(f"publish-to-view {rate}/s, {label}", f"{win.get(key, 0):.2f} ms",
                f"bare {bare.get(key, 0):.2f} ms", ratio_text(win.get(key), bare.get(key)),
                target, intact(bare=bare, window=win))


def fanout_figures():
    say(f"fan-out, {N_FANOUT:,} updates to 1 and 20 clients")
    daemon = bus_daemon_pid()
    cost = {}
    for clients in (1, 20):
        host = Host()
        cs = [client([BARE, "--count", str(N_FANOUT)]) for _ in range(clients)]
        h0 = cpu_seconds(host.p.pid)
        d0 = cpu_seconds(daemon) if daemon else 0
        feeder = host.feed(N_FANOUT)
        results = [result(c) for c in cs]
        h1 = cpu_seconds(host.p.pid)
        d1 = cpu_seconds(daemon) if daemon else 0
        feeder.wait()
        host.end()
        per = clients * N_FANOUT
        cost[clients] = ((h1 - h0) / per * 1e6, (d1 - d0) / per * 1e6,
                          intact(**{f"bare {i + 1}": r for i, r in enumerate(results)}))
    for i, who in enumerate(("packet-host", "bus daemon")):
        a, b = cost[20][i], cost[1][i]
        row(f"{who} CPU per client-update, 20 clients", f"{a:.1f} us", f"1 client {b:.1f} us",
            ratio_text(a, b), "", cost[20][2] if i == 0 else "")


def idle_figures():
    say("idle wakeups")
    host = Host()
    bare = client([BARE])
    base = wakeups_per_s(bare.pid, IDLE_S)
    figures = {}
    for mode in ("active", "inactive"):
        w = client(window_args("--idle", mode))
        time.sleep(0.5)  # startup settles
        figures[mode] = (wakeups_per_s(w.pid, IDLE_S), w.ready)
        w.kill()
        w.wait()
    host_rate = wakeups_per_s(host.p.pid, IDLE_S)
    bare.kill()
    bare.wait()
    host.end()
    for mode in ("active", "inactive"):
        rate, ready = figures[mode]
        note = "" if ready.endswith(mode) else f"(window was {ready.split()[-1]})"
        row(f"idle wakeups, linked window {mode}", f"{rate:.1f} /s", f"bare client {base:.1f} /s",
            ratio_text(rate, base), "caret blink only" if mode == "active" else "0", note)
    row("idle wakeups, packet-host", f"{host_rate:.1f} /s", f"bare client {base:.1f} /s",
        ratio_text(host_rate, base), "0")


def channel_figures():
    """A real channel's rate: 200 updates a second, 1 in 100 shown. The window
    and a bare client are linked to the same host at once; each one's CPU
    time from linked to the last update."""
    rate, seconds, shown_every = 200, CHANNEL_S, 100
    count = rate * seconds
    say(f"a channel's rate: {rate}/s for {seconds} s, 1 in {shown_every} shown")
    daemon = bus_daemon_pid()
    host = Host()
    bare = client([BARE, "--count", str(count)])
    win = client(window_args("--count", str(count)))
    start = {p.pid: cpu_seconds(p.pid) for p in (bare, win)}
    d0 = cpu_seconds(daemon) if daemon else 0
    feeder = host.feed(count, rate=rate, shown_every=shown_every)
    results, cpu = [], {}
    for p in (bare, win):
        line = p.stdout.readline().decode()  # printed at the last update
        cpu[p.pid] = cpu_seconds(p.pid) - start[p.pid]  # still there, not yet waited for
        p.wait(60)
        results.append(json.loads(line) if line.strip() else {"received": 0, "lost": -1})
    d1 = cpu_seconds(daemon) if daemon else 0
    feeder.wait()
    host.end()
    a, b = cpu[win.pid], cpu[bare.pid]
    row(f"CPU at {rate} upd/s, 1 in {shown_every} shown, {seconds} s", f"window {a:.2f} s",
        f"bare {b:.2f} s", ratio_text(a, b), "<= 0.5", intact(bare=results[0], window=results[1]))
    # The bus daemon carried each update to both clients: its cost per
    # client-update is the least any client's update can cost the machine.
    per_update = a / count * 1e6
    per_client_update = (d1 - d0) / (2 * count) * 1e6 if daemon else None
    row(f"window CPU per update at {rate} upd/s", f"{per_update:.1f} us",
        "bus daemon " + (f"{per_client_update:.1f} us per client-update"
                         if per_client_update is not None else "not found"),
        ratio_text(per_update, per_client_update), "<= 2")


def wait_line(stream, text, seconds):
    """Reads a process's output until a line holding text; false after seconds."""
    deadline = time.monotonic() + seconds
    pending = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([stream], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            break
        pending += chunk
        if text.encode() in pending:
            return True
    return False


def restart_idle_figures():
    say("idle wakeups through a host restart")
    host = Host()
    w = subprocess.Popen(window_args("--idle", "inactive"), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    if not w.stdout.readline().startswith(b"ready"):
        w.kill()
        raise RuntimeError("bench_window did not link")
    time.sleep(0.5)
    linked = wakeups_per_s(w.pid, IDLE_S)
    host.p.kill()
    host.p.wait()
    lost = wait_line(w.stderr, ") is lost;", 10)
    time.sleep(0.5)
    waiting = wakeups_per_s(w.pid, IDLE_S)
    host = Host()
    back = wait_line(w.stderr, ") is back", 10)
    time.sleep(0.5)
    again = wakeups_per_s(w.pid, IDLE_S)
    w.kill()
    w.wait()
    host.end()
    row("idle wakeups, window waiting for a new host (inactive)", f"{waiting:.1f} /s",
        f"linked {linked:.1f} /s", ratio_text(waiting, linked), "0",
        "lost line written" if lost else "NO LOST LINE")
    row("idle wakeups, window linked again (inactive)", f"{again:.1f} /s",
        f"linked {linked:.1f} /s", ratio_text(again, linked), "0",
        "linked again" if back else "NOT LINKED AGAIN")


def grep_figure(bare_rate):
    say("reference: tail -f | grep --line-buffered")
    path = os.path.join(B, "bench", "traffic.log")
    with open(path, "wb") as f:
        subprocess.run([FEED, "--count", str(N_FLOOD)], stdout=f, check=True)
    start = time.monotonic()
    tail = subprocess.Popen(["tail", "-c", "+1", "-f", path], stdout=subprocess.PIPE)
    grep = subprocess.Popen(["grep", "--line-buffered", "Q0XYZ"], stdin=tail.stdout,
                            stdout=subprocess.PIPE)
    tail.stdout.close()
    lines = 0
    first = None
    while lines < N_FLOOD:
        if not grep.stdout.readline():
            break
        lines += 1
        if first is None:
            first = time.monotonic()
    seconds = time.monotonic() - (first or start)
    tail.kill()
    grep.kill()
    tail.wait()
    grep.wait()
    os.remove(path)
    rate = (lines - 1) / seconds if seconds > 0 else 0
    row("reference: tail -f FILE | grep --line-buffered", f"{rate:,.0f} lines/s",
        f"bare {bare_rate:,.0f} upd/s", ratio_text(rate, bare_rate), "",
        "all lines" if lines == N_FLOOD else f"{lines} of {N_FLOOD}")


def print_table():
    head = ("Measure", "Figure", "Baseline (same run)", "Ratio", "Target", "Check")
    widths = [max(len(str(r[i])) for r in ROWS + [head]) for i in range(len(head))]
    line = "  ".join("%-*s" % (w, h) for w, h in zip(widths, head))
    print(line.rstrip())
    print("  ".join("-" * w for w in widths))
    for r in ROWS:
        print("  ".join("%-*s" % (w, c) for w, c in zip(widths, r)).rstrip())


# What a row's Check column says when something went wrong on the way.
FAULTS = ("LOST", "DISORDER", "NOT ", "NO ")


def faults():
    """The rows whose check failed: a quick run (the test suite's, also under
    an emulator for another architecture) is judged on these alone."""
    return [r[0] for r in ROWS if any(f in r[5] for f in FAULTS)]


def main():
    started = time.monotonic()
    only = set(filter(None, ARGS.only.split(",")))

    def wanted(group):
        return not only or group in only

    if wanted("core"):
        core_figures()
    bare_rate = flood_figures() if wanted("flood") or wanted("grep") else 0
    for group, figures in (("latency", latency_figures), ("fanout", fanout_figures),
                           ("channel", channel_figures), ("idle", idle_figures),
                           ("restart", restart_idle_figures), ("rss", rss_figures)):
        if wanted(group):
            figures()
    if wanted("grep"):
        grep_figure(bare_rate)
    print_table()
    print(f"({'quick' if QUICK else 'full'} run, {time.monotonic() - started:.0f} s)")
    bad = faults()
    if bad:
        print("bench: FAILED CHECKS: " + "; ".join(bad))
        sys.exit(1)
    print(f"bench: all {len(ROWS)} rows printed, nothing lost")


if __name__ == "__main__":
    main()
