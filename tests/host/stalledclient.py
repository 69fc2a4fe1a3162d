#!/usr/bin/python3
"""A link client that stops reading: it advises packet-host's txtDDE item,
says "advised" on standard output, and then leaves its bus socket unread
until a line comes on its standard input. Then it reads for a while and
prints the sequence numbers it got, as ranges ("ranges 1-250 901-1200").
"""
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.skimbrel.dde.Packet"
PATH = "/org/skimbrel/dde/TolvDDE"
IFACE = "org.skimbrel.dde.Conversation"


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    unique = bus.get_name_owner(NAME)
    seen = []

    def on_data(item, data, sequence, sender=None):
        if sender == unique and item == "txtDDE":
            seen.append(int(sequence))

    bus.add_signal_receiver(on_data, signal_name="Data", dbus_interface=IFACE, path=PATH,
                            bus_name=unique, sender_keyword="sender", byte_arrays=True)
    conv = dbus.Interface(bus.get_object(NAME, PATH, introspect=False), IFACE)
    conv.Initiate(timeout=3)
    conv.Advise("txtDDE", "CF_TEXT", timeout=3)
    print("advised", flush=True)
    # No main loop runs while this waits: the socket is not read.
    sys.stdin.readline()
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 3.0
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    ranges = []
    for s in seen:
        if ranges and s == ranges[-1][1] + 1:
            ranges[-1][1] = s
        else:
            ranges.append([s, s])
    print("ranges " + " ".join("%d-%d" % (a, b) for a, b in ranges), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
