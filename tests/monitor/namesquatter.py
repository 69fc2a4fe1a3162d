#!/usr/bin/python3
"""A program that is not a host but owns the host's bus name
org.skimbrel.dde.Packet, in one of these ways (the first argument):

  refuse-advise  serves the topic TolvDDE: Initiate is answered, every Advise
                 is refused with org.skimbrel.dde.Error.UnknownItem
  no-topic       serves no object at all: every call fails with UnknownObject
  silent         serves the topic but answers no call
  flap N         serves no object, and takes and frees the name N times,
                 50 ms each way; then it prints "flapped" and keeps it freed

It prints "owned" once it owns the name, then "call MEMBER" for every method
call it is sent on the host's interface, and exits at the end of standard
input (or when killed).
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


class Refusing(dbus.service.Object):
    @dbus.service.method(IFACE, in_signature="", out_signature="")
    def Initiate(self):
        pass

    @dbus.service.method(IFACE, in_signature="ss", out_signature="")
    def Advise(self, item, fmt):
        error = dbus.DBusException("this program serves no monitor text")
        error._dbus_error_name = "org.skimbrel.dde.Error.UnknownItem"
        raise error


class Silent(dbus.service.Object):
    @dbus.service.method(IFACE, in_signature="", out_signature="",
                         async_callbacks=("reply", "error"))
    def Initiate(self, reply=None, error=None):
        pass  # never answered


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    served = {"refuse-advise": Refusing, "silent": Silent, "no-topic": None, "flap": None}
    if mode not in served:
        print("namesquatter: unknown mode " + mode, file=sys.stderr)
        return 2
    topic = served[mode](bus, PATH) if served[mode] else None  # noqa: F841 (kept alive)

    def seen(connection, message):
        if message.get_type() == dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL and \
                message.get_interface() == IFACE:
            print("call " + message.get_member(), flush=True)
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED  # dispatched as usual

    bus.add_message_filter(seen)
    flags = dbus.bus.NAME_FLAG_DO_NOT_QUEUE
    if bus.request_name(BUS_NAME, flags) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        print("namesquatter: the name is owned already", file=sys.stderr)
        return 1
    print("owned", flush=True)
    loop = GLib.MainLoop()

    if mode == "flap":
        flips = [2 * int(sys.argv[2]) - 1]  # the first take is done

        def flip():
            if flips[0] % 2:
                bus.release_name(BUS_NAME)
            else:
                bus.request_name(BUS_NAME, flags)
            flips[0] -= 1
            if flips[0] > 0:
                return True
            print("flapped", flush=True)
            return False

        GLib.timeout_add(50, flip)

    def on_input(fd, condition):
        if not (condition & GLib.IO_IN) or not sys.stdin.buffer.read1(4096):
            loop.quit()
            return False
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
