#!/usr/bin/python3
"""A KISS-over-TCP TNC for the end-to-end tests: listens on 127.0.0.1:PORT
(0: one the kernel picks), prints "listening PORT" once it does, and sends
every connected client a UI frame from Q0XYZ to APRS twice a second, its
text "kiss test frame N". Ends on SIGTERM."""
import signal
import socket
import sys
import threading
import time


def address(call, last=False, command=False):
    field = bytes(c << 1 for c in call.ljust(6).encode())
    return field + bytes([0x60 | (0x80 if command else 0) | (1 if last else 0)])


def kiss(frame):
    body = frame.replace(b"\xdb", b"\xdb\xdd").replace(b"\xc0", b"\xdb\xdc")
    return b"\xc0\x00" + body + b"\xc0"


def serve(conn):
    n = 0
    try:
        while True:
            n += 1
            info = ("kiss test frame %d" % n).encode()
            conn.sendall(kiss(address("APRS", command=True) + address("Q0XYZ", last=True) +
                              b"\x03\xf0" + info))
            time.sleep(0.5)
    except OSError:
        conn.close()


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", int(sys.argv[1])))
    listener.listen()
    print("listening", listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
