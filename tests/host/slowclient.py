#!/usr/bin/python3
"""A link client slower than packet-host: it advises the txtDDE item, says
"advised" on standard output, and then sleeps SECONDS after each update it
takes. Once it has COUNT updates, or the host has left the bus, it prints
the sequence numbers it got, as ranges ("ranges 1-200"), and the updates'
first words, in order ("heads 0000 0001 ...").
Usage: slowclient.py SECONDS COUNT
"""
import sys
import time

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.skimbrel.dde.Packet"
PATH = "/org/skimbrel/dde/TolvDDE"
IFACE = "org.skimbrel.dde.Conversation"


def main():
    pause = float(sys.argv[1])
    count = int(sys.argv[2])
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    unique = bus.get_name_owner(NAME)
    seen = []
    heads = []
    loop = GLib.MainLoop()

    def on_data(item, data, sequence, sender=None):
        if sender != unique or item != "txtDDE":
            return
        seen.append(int(sequence))
        heads.append(bytes(data[:4]).decode("latin-1"))
        # Digesting takes a while, and the socket waits meanwhile.
        time.sleep(pause)
        if len(seen) >= count:
            loop.quit()

    def on_owner(name, old, new):
        # Signals are read in order: whatever the host sent came before this.
        if name == NAME and not new:
            loop.quit()

    bus.add_signal_receiver(on_data, signal_name="Data", dbus_interface=IFACE, path=PATH,
                            bus_name=unique, sender_keyword="sender", byte_arrays=True)
    bus.add_signal_receiver(on_owner, signal_name="NameOwnerChanged",
                            dbus_interface="org.freedesktop.DBus", arg0=NAME)
    conv = dbus.Interface(bus.get_object(NAME, PATH, introspect=False), IFACE)
    conv.Initiate(timeout=3)
    conv.Advise("txtDDE", "CF_TEXT", timeout=3)
    print("advised", flush=True)
    loop.run()
    ranges = []
    for s in seen:
        if ranges and s == ranges[-1][1] + 1:
            ranges[-1][1] = s
        else:
            ranges.append([s, s])
    print("ranges " + " ".join("%d-%d" % (a, b) for a, b in ranges), flush=True)
    print("heads " + " ".join(heads), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
