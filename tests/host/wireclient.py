#!/usr/bin/python3
"""Takes packet-host's monitor text the way docs/host-link.md
describes, with python3-dbus: Initiate on the well-known name, keep
the unique name that answered, subscribe to Data from it, Advise both items,
and put updates in sequence order. Usage: wireclient.py PATH-TO-packet-host.
"""
import subprocess
import sys
import tempfile
import time

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.skimbrel.dde.Packet"
PATH = "/org/skimbrel/dde/TolvDDE"
IFACE = "org.skimbrel.dde.Conversation"
COUNT = 3000


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = tempfile.NamedTemporaryFile(suffix=".log", delete=False)
    for i in range(COUNT):
        log.write(b"Fm Q0XYZ-9 To APRS #%d\r\n" % i)
    log.close()
    host = subprocess.Popen([sys.argv[1], "--replay", log.name, "--rate", "0", "--wait-client"])
    for _ in range(1000):
        if bus.name_has_owner(NAME):
            break
        time.sleep(0.01)
    else:
        print("FAIL: packet-host did not take its name")
        return 1

    proxy = bus.get_object(NAME, PATH, introspect=False)
    conv = dbus.Interface(proxy, IFACE)
    unique = bus.get_name_owner(NAME)
    got = {"txtDDE": {}, "labMonDDE": {}}
    loop = GLib.MainLoop()

    def on_data(item, data, sequence, sender=None):
        if sender != unique or item not in got:
            return
        got[item][int(sequence)] = bytes(data)

    bus.add_signal_receiver(on_data, signal_name="Data", dbus_interface=IFACE, path=PATH,
                            bus_name=unique, sender_keyword="sender", byte_arrays=True)
    conv.Initiate(timeout=3)
    try:
        conv.Advise("monDDE", "CF_TEXT", timeout=3)
        print("FAIL: an unknown item was accepted")
        return 1
    except dbus.DBusException as e:
        if e.get_dbus_name() != "org.skimbrel.dde.Error.UnknownItem":
            print("FAIL: wrong error", e.get_dbus_name())
            return 1
    conv.Advise("txtDDE", "CF_TEXT", timeout=3)
    conv.Advise("labMonDDE", "CF_TEXT", timeout=3)

    def on_owner(owner):
        if not owner:
            GLib.idle_add(loop.quit)

    bus.watch_name_owner(unique, on_owner)
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    host.wait(10)

    # txtDDE's loop started first; labMonDDE's began a little later.
    text = [got["txtDDE"][s] for s in sorted(got["txtDDE"])]
    port = [got["labMonDDE"][s] for s in sorted(got["labMonDDE"])]
    expected = [b"Fm Q0XYZ-9 To APRS #%d\r" % i for i in range(COUNT)]
    if sorted(got["txtDDE"]) != list(range(1, COUNT + 1)) or text != expected:
        print("FAIL: txtDDE got %d updates, not the log in order" % len(text))
        return 1
    if not port or any(not p.startswith(b"1") for p in port) or \
            [p[1:] for p in port] != expected[COUNT - len(port):]:
        print("FAIL: labMonDDE is not the same text after a port character")
        return 1
    if host.returncode != 0:
        print("FAIL: packet-host exited with", host.returncode)
        return 1
    print("PASS: %d updates on txtDDE, %d on labMonDDE" % (len(text), len(port)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
