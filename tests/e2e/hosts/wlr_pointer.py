"""A pointer for a wlroots compositor that has none: the headless seat gets
one through the virtual-pointer protocol, spoken directly on the Wayland
socket (no client library needed).

    WlrPointer().click(x, y, button="left"|"right", count=1)
"""

import os
import socket
import struct
import time

BTN = {"left": 0x110, "right": 0x111, "middle": 0x112}


class WlrPointer:
    def __init__(self, display=None, width=1280, height=800):
        name = display or os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        path = name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.width, self.height = width, height
        self.next_id = 2
        self.buffer = b""
        registry = self.new_id()
        self.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        globals_ = self.roundtrip(registry)
        manager_name = next((n for n, (iface, _) in globals_.items()
                             if iface == "zwlr_virtual_pointer_manager_v1"), None)
        if manager_name is None:
            raise RuntimeError("the compositor offers no virtual pointer")
        manager = self.new_id()
        self.send(registry, 0, struct.pack("<I", manager_name)
                  + self.string("zwlr_virtual_pointer_manager_v1") + struct.pack("<II", 1, manager))
        self.pointer = self.new_id()
        # create_virtual_pointer(seat: null, id): the default seat.
        self.send(manager, 0, struct.pack("<II", 0, self.pointer))
        self.roundtrip(None)

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        padded = data + b"\0" * (-len(data) % 4)
        return struct.pack("<I", len(data)) + padded

    def send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload)

    def roundtrip(self, registry):
        """wl_display.sync, reading events until its callback is done; returns
        the registry's globals seen on the way."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))
        globals_ = {}
        while True:
            while len(self.buffer) < 8:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise RuntimeError("the compositor closed the connection")
                self.buffer += chunk
            obj, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            while len(self.buffer) < size:
                self.buffer += self.sock.recv(65536)
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == 1 and opcode == 0:  # wl_display.error
                raise RuntimeError("Wayland protocol error: %r" % body)
            if obj == registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                iface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                globals_[name] = (iface, version)
            if obj == callback and opcode == 0:
                return globals_

    def now(self):
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def move(self, x, y):
        self.send(self.pointer, 1, struct.pack("<IIIII", self.now(), int(x), int(y), self.width, self.height))
        self.send(self.pointer, 4)  # frame
        self.roundtrip(None)

    def button(self, name, pressed):
        self.send(self.pointer, 2, struct.pack("<III", self.now(), BTN[name], 1 if pressed else 0))
        self.send(self.pointer, 4)
        self.roundtrip(None)

    def click(self, x, y, button="left", count=1):
        self.move(x, y)
        for _ in range(count):
            self.button(button, True)
            self.button(button, False)
