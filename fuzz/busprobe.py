#!/usr/bin/python3
"""Hostile bus peers against packet-host, with python3-dbus. Run it on a
private bus:  dbus-run-session -- python3 fuzz/busprobe.py build/host/packet-host
A witness client advises txtDDE first. Then: many clients that initiate,
advise both items and vanish or stop reading; random calls with wrong
methods, paths, interfaces, signatures and outsized arguments; after them
the host is sent updates, and the witness must get every one in order.
Prints what happened and ends 0 when the host came through it."""
import os
import random
import resource
import subprocess
import sys
import time

import dbus
import dbus.bus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.skimbrel.dde.Packet"
PATH = "/org/skimbrel/dde/TolvDDE"
IFACE = "org.skimbrel.dde.Conversation"
CLIENTS = int(os.environ.get("PROBE_CLIENTS", "1000"))
CALLS = int(os.environ.get("PROBE_CALLS", "5000"))
UPDATES = 2000


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def random_value(rng):
    kind = rng.randrange(9)
    if kind == 0:
        return "s", rng.choice(["txtDDE", "labMonDDE", "CF_TEXT", "", "monDDE", "TXTDDE"])
    if kind == 1:
        return "s", "x" * rng.choice([1, 255, 65536, 1 << 20])
    if kind == 2:
        return "ay", dbus.ByteArray(os.urandom(rng.choice([0, 1, 4096, 1 << 20])))
    if kind == 3:
        return "i", rng.randrange(-2**31, 2**31)
    if kind == 4:
        return "t", rng.randrange(2**64)
    if kind == 5:
        return "as", ["txtDDE"] * rng.randrange(1000)
    if kind == 6:
        return "v", dbus.String("CF_TEXT", variant_level=1)
    if kind == 7:
        return "a{sv}", {"item": dbus.String("txtDDE", variant_level=1)}
    return "s", "".join(chr(rng.randrange(32, 0x2FFF)) for _ in range(rng.randrange(40)))


def main():
    resource.setrlimit(resource.RLIMIT_NOFILE, (4096, 4096))
    DBusGMainLoop(set_as_default=True)
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    bus = dbus.SessionBus()
    host = subprocess.Popen([sys.argv[1], "--stdin"], stdin=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    for _ in range(500):
        if bus.name_has_owner(NAME):
            break
        time.sleep(0.01)
    unique = bus.get_name_owner(NAME)
    rss_start = rss_kib(host.pid)

    got = []
    bus.add_signal_receiver(lambda item, data, seq, sender=None: got.append((int(seq), bytes(data))),
                            signal_name="Data", dbus_interface=IFACE, path=PATH, bus_name=unique,
                            sender_keyword="sender", byte_arrays=True)
    witness = dbus.Interface(bus.get_object(unique, PATH, introspect=False), IFACE)
    witness.Initiate(timeout=3)
    witness.Advise("txtDDE", "CF_TEXT", timeout=3)

    # Clients that link and then vanish without Terminate, or stay and never
    # read what is sent to them.
    t0 = time.time()
    silent = []
    for i in range(CLIENTS):
        c = dbus.bus.BusConnection(address, mainloop=None)
        for method, args, sig in (("Initiate", (), ""), ("Advise", ("txtDDE", "CF_TEXT"), "ss"),
                                  ("Advise", ("labMonDDE", "CF_TEXT"), "ss")):
            c.call_blocking(unique, PATH, IFACE, method, sig, args, timeout=3)
        if i % 10 == 0 and len(silent) < 100:
            silent.append(c)
        else:
            c.close()
    clients_s = time.time() - t0

    # Random calls: every one must be answered, with a reply or an error.
    rng = random.Random(1)
    answers, errors, no_reply = 0, {}, 0
    caller = dbus.bus.BusConnection(address, mainloop=None)
    t0 = time.time()
    for _ in range(CALLS):
        method = rng.choice(["Initiate", "Advise", "Unadvise", "Request", "Terminate", "Data",
                             "Nothing", "Introspect"])
        # Mostly the right path and interface, so the arguments get tested.
        path = PATH if rng.random() < 0.7 else rng.choice(
            ["/org/skimbrel/dde/Other", "/", "/org/skimbrel/dde/TolvDDE/x"])
        iface = IFACE if rng.random() < 0.7 else rng.choice(
            ["org.freedesktop.DBus.Introspectable", "org.example.None"])
        values = [random_value(rng) for _ in range(rng.randrange(4))]
        sig = "".join(v[0] for v in values)
        try:
            caller.call_blocking(unique, path, iface, method, sig, [v[1] for v in values],
                                 timeout=5)
            answers += 1
        except dbus.DBusException as e:
            name = e.get_dbus_name()
            if name == "org.freedesktop.DBus.Error.NoReply":
                no_reply += 1
            errors[name] = errors.get(name, 0) + 1
    calls_s = time.time() - t0

    # The witness still gets every update, in order.
    lines = [b"fm Q0XYZ-9 to APRS probe %d" % i for i in range(UPDATES)]
    host.stdin.write(b"".join(l + b"\n" for l in lines))
    host.stdin.flush()
    loop = GLib.MainLoop()
    deadline = time.time() + 60

    def check():
        if len(got) >= UPDATES or time.time() > deadline:
            loop.quit()
        return True

    GLib.timeout_add(50, check)
    loop.run()
    alive = host.poll() is None
    rss_end = rss_kib(host.pid) if alive else 0
    in_order = [s for s, _ in got] == list(range(1, UPDATES + 1)) and \
        [d.rstrip(b"\r") for _, d in got] == lines

    print("clients: %d linked (Initiate + 2 Advise), %d of them then silent, the rest vanished, %.1f s"
          % (CLIENTS, len(silent), clients_s))
    print("random calls: %d in %.1f s: %d answered, %d errors, %d without reply" %
          (CALLS, calls_s, answers, sum(errors.values()), no_reply))
    for name, n in sorted(errors.items(), key=lambda kv: -kv[1]):
        print("    %6d %s" % (n, name))
    print("witness: %d of %d updates, %s" % (len(got), UPDATES, "in order" if in_order else "NOT in order"))
    print("packet-host: %s, RSS %d KiB before, %d KiB after" %
          ("alive" if alive else "DEAD", rss_start, rss_end))
    host.stdin.close()
    code = host.wait(10)
    print("packet-host: exit status %d at the end of its input" % code)
    return 0 if alive and in_order and no_reply == 0 and code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
