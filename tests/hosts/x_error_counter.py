#!/usr/bin/env python3
"""Stands between X clients and the X server of $DISPLAY and records every error the server sends
them, as an error handler of their own would see it, without changing what passes: a program's
own handler may hide its errors (JUCE's does), and a host's may end the program on the first.

    x_error_counter.py <report file>

It listens as a display of its own (a local one, a free number from 34000 up, where no virtual
display of a test run starts: see virtual_display.sh), prints that number
on its output once it listens, and appends a line to the report for each error:
"<error name> <error code> request <major opcode>.<minor opcode> (<request name>) value <bad value>".
It runs until it is ended (TERM). Clients reach it with DISPLAY=:<number> and the server's cookie
added for that display (xauth)."""
import os
import socket
import struct
import sys
import threading

ERRORS = {1: "BadRequest", 2: "BadValue", 3: "BadWindow", 4: "BadPixmap", 5: "BadAtom", 6: "BadCursor",
          7: "BadFont", 8: "BadMatch", 9: "BadDrawable", 10: "BadAccess", 11: "BadAlloc", 12: "BadColor",
          13: "BadGC", 14: "BadIDChoice", 15: "BadName", 16: "BadLength", 17: "BadImplementation"}
REQUESTS = {1: "CreateWindow", 2: "ChangeWindowAttributes", 3: "GetWindowAttributes", 4: "DestroyWindow",
            8: "MapWindow", 10: "UnmapWindow", 12: "ConfigureWindow", 14: "GetGeometry", 15: "QueryTree",
            16: "InternAtom", 17: "GetAtomName", 18: "ChangeProperty", 19: "DeleteProperty", 20: "GetProperty",
            25: "SendEvent", 26: "GrabPointer", 27: "UngrabPointer", 38: "QueryPointer", 40: "TranslateCoords",
            42: "SetInputFocus", 43: "GetInputFocus", 53: "CreatePixmap", 55: "CreateGC", 72: "PutImage",
            73: "GetImage"}
MESSAGE = 32
REPLY = 1
GENERIC_EVENT = 35


def receive(connection, count):
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


class Report:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.file = open(path, "a")

    def error(self, message, order):
        code, major = message[1], message[10]
        value, minor = struct.unpack(order + "IH", message[4:10])
        line = "%s %d request %d.%d (%s) value %#x\n" % (ERRORS.get(code, "Error"), code, major, minor,
                                                        REQUESTS.get(major, "extension or other"), value)
        with self.lock:
            self.file.write(line)
            self.file.flush()


def forward_requests(client, server, state):
    """Client to server, as it comes; the first byte tells the byte order of everything after."""
    try:
        first = client.recv(65536)
        if not first:
            raise EOFError
        state["order"] = "<" if first[:1] == b"l" else ">"
        state["ready"].set()
        server.sendall(first)
        while True:
            data = client.recv(65536)
            if not data:
                raise EOFError
            server.sendall(data)
    except (EOFError, OSError):
        state["ready"].set()
        for end in (client, server):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def forward_answers(client, server, state, report):
    """Server to client, message by message: the setup's answer, then replies (32 bytes and their
    length), events (32 bytes, generic ones with their length) and errors (32 bytes)."""
    try:
        state["ready"].wait()
        order = state.get("order", "<")
        head = receive(server, 8)
        rest = receive(server, 4 * struct.unpack(order + "H", head[6:8])[0])
        client.sendall(head + rest)
        while True:
            message = receive(server, MESSAGE)
            kind = message[0] & 0x7F
            extra = 4 * struct.unpack(order + "I", message[4:8])[0] if kind in (REPLY, GENERIC_EVENT) else 0
            if message[0] == 0:
                report.error(message, order)
            client.sendall(message + (receive(server, extra) if extra else b""))
    except (EOFError, OSError):
        for end in (client, server):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def server_addresses():
    """Where the server of $DISPLAY listens, in the order Xlib tries: its abstract socket, which
    it holds as long as it runs, then its socket file, which a clean-up may have removed."""
    name = os.environ.get("DISPLAY", "")
    number = name.split(":", 1)[1].split(".", 1)[0] if ":" in name else ""
    if not name.startswith(":") or not number.isdigit():
        sys.exit("error the display must be a local one (:N), not %r" % name)
    return ["\0/tmp/.X11-unix/X" + number, "/tmp/.X11-unix/X" + number]


def connect(addresses):
    for address in addresses:
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            server.connect(address)
            return server
        except OSError:
            server.close()
    return None


def listen():
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    for number in range(34000, 35000):
        if os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
            continue
        try:
            # The abstract name Xlib tries first for a local display.
            listener.bind("\0/tmp/.X11-unix/X%d" % number)
        except OSError:
            continue
        listener.listen(16)
        return listener, number
    sys.exit("error no free display number")


def main():
    report = Report(sys.argv[1])
    upstream = server_addresses()
    listener, number = listen()
    print(number, flush=True)

    def accept():
        while True:
            client, _ = listener.accept()
            server = connect(upstream)
            if server is None:
                client.close()
                continue
            state = {"ready": threading.Event()}
            threading.Thread(target=forward_requests, args=(client, server, state), daemon=True).start()
            threading.Thread(target=forward_answers, args=(client, server, state, report), daemon=True).start()

    accept()


if __name__ == "__main__":
    main()
