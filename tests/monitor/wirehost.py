#!/usr/bin/python3
"""A host for Skimbrel written only from docs/host-link.md,
with python3-dbus: application "Packet", topic "TolvDDE", item "txtDDE"
(any other item is refused).

Right after a client's Advise it sends a fixed script that a correct client
must sort out: an update for an item it did not advise, updates out of
order, a duplicate, and bytes that are not UTF-8. After that every line read
from standard input is one update (with a CR line end). It exits at the end
of standard input.
"""
import sys

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.skimbrel.dde.Packet"
PATH = "/org/skimbrel/dde/TolvDDE"
IFACE = "org.skimbrel.dde.Conversation"
ITEMS = {"txtDDE"}

# (item, data, sequence), in the order sent.
SCRIPT = [
    ("labMonDDE", b"1not advised Q0XYZ\r", 1),
    ("txtDDE", b"second Q0XYZ\r", 2),
    ("txtDDE", b"first Q0XYZ\r", 1),
    ("txtDDE", b"third Q0XYZ \xe9\x00\xff\r", 3),
    ("txtDDE", b"third again\r", 3),
    ("txtDDE", b"Fm Q0XYZ-9 To APRS <UI pid=F0>\r", 4),
]


class Error(dbus.DBusException):
    def __init__(self, name, text):
        super().__init__(text)
        self._dbus_error_name = name


class Topic(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.initiated = set()
        self.loops = {}  # (client, item) -> last sequence sent
        self.watches = {}

    def send(self, client, item, data, sequence):
        msg = dbus.lowlevel.SignalMessage(PATH, IFACE, "Data")
        msg.set_destination(client)
        msg.append(item, dbus.ByteArray(data), dbus.UInt64(sequence), signature="sayt")
        self.bus.send_message(msg)

    def publish(self, item, data):
        for (client, loop_item), last in list(self.loops.items()):
            if loop_item == item:
                self.loops[(client, item)] = last + 1
                self.send(client, item, data, last + 1)

    def forget(self, client):
        self.initiated.discard(client)
        for key in [k for k in self.loops if k[0] == client]:
            del self.loops[key]

    def check(self, sender, item, fmt):
        if sender not in self.initiated:
            raise Error("org.skimbrel.dde.Error.NotInitiated", "call Initiate first")
        if item not in ITEMS:
            raise Error("org.skimbrel.dde.Error.UnknownItem", "no item " + item)
        if fmt != "CF_TEXT":
            raise Error("org.skimbrel.dde.Error.UnknownFormat", "only CF_TEXT")

    @dbus.service.method(IFACE, in_signature="", out_signature="", sender_keyword="sender")
    def Initiate(self, sender=None):
        self.initiated.add(sender)
        if sender not in self.watches:
            def owner_changed(owner, client=sender):
                if not owner:
                    self.forget(client)
            self.watches[sender] = self.bus.watch_name_owner(sender, owner_changed)

    @dbus.service.method(IFACE, in_signature="", out_signature="", sender_keyword="sender")
    def Terminate(self, sender=None):
        self.forget(sender)

    @dbus.service.method(IFACE, in_signature="ss", out_signature="", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def Advise(self, item, fmt, sender=None, reply=None, error=None):
        try:
            self.check(sender, item, fmt)
        except Error as e:
            error(e)
            return
        fresh = (sender, item) not in self.loops
        self.loops.setdefault((sender, item), 0)
        reply()  # the reply goes before any Data of the loop
        if fresh:
            for script_item, data, sequence in SCRIPT:
                self.send(sender, script_item, data, sequence)
            self.loops[(sender, item)] = max(s for i, _, s in SCRIPT if i == item)

    @dbus.service.method(IFACE, in_signature="ss", out_signature="", sender_keyword="sender")
    def Unadvise(self, item, fmt, sender=None):
        self.check(sender, item, fmt)
        if self.loops.pop((sender, item), None) is None:
            raise Error("org.skimbrel.dde.Error.NotAdvised", "no loop")

    @dbus.service.method(IFACE, in_signature="ss", out_signature="ay", sender_keyword="sender")
    def Request(self, item, fmt, sender=None):
        self.check(sender, item, fmt)
        return dbus.ByteArray(b"")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    topic = Topic(bus)
    flags = dbus.bus.NAME_FLAG_DO_NOT_QUEUE
    if bus.request_name(BUS_NAME, flags) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        print("wirehost: the name is owned already", file=sys.stderr)
        return 1
    loop = GLib.MainLoop()
    pending = b""

    def on_input(fd, condition):
        nonlocal pending
        chunk = sys.stdin.buffer.read1(65536) if condition & GLib.IO_IN else b""
        if not chunk:
            loop.quit()
            return False
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            topic.publish("txtDDE", line.rstrip(b"\r") + b"\r")
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
