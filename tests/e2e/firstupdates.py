#!/usr/bin/python3
"""Links to Packet|TolvDDE as any client may, letting the bus start the host
(the call carries the auto-start flag), and prints the first N updates of
txtDDE, one a line, CR ends shown as \\r. Usage: firstupdates.py N
"""
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.skimbrel.dde.Packet"
PATH = "/org/skimbrel/dde/TolvDDE"
IFACE = "org.skimbrel.dde.Conversation"


def main():
    want = int(sys.argv[1])
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    conv = dbus.Interface(bus.get_object(NAME, PATH, introspect=False), IFACE)
    conv.Initiate(timeout=10)
    unique = bus.get_name_owner(NAME)
    got = {}
    loop = GLib.MainLoop()

    def on_data(item, data, sequence, sender=None):
        if sender == unique and item == "txtDDE":
            got[int(sequence)] = bytes(data)
            if len(got) >= want:
                loop.quit()

    bus.add_signal_receiver(on_data, signal_name="Data", dbus_interface=IFACE, path=PATH,
                            bus_name=unique, sender_keyword="sender", byte_arrays=True)
    conv.Advise("txtDDE", "CF_TEXT", timeout=3)
    GLib.timeout_add_seconds(30, loop.quit)
    loop.run()
    for seq in sorted(got)[:want]:
        print(got[seq].decode("cp1252").replace("\r", "\\r"))
    return 0 if len(got) >= want else 1


sys.exit(main())
