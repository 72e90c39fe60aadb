"""A way to an X server that loses the ConfigureNotify events of its
clients' own windows, so that such a client learns a window's size only by
asking for it: what a client sees when another reader takes the event off
the connection before it looks (Allegro's input thread does so now and
then).

It listens on the unix socket of a free display number, so that the
server still sees a local client by its credentials (MIT-SHM works), and
passes every byte both ways. The server's bytes it splits as X11 frames
them: the set-up reply (8 bytes, then 4 x bytes 6-7), then units of 32
bytes, of which a reply (code 1) and a GenericEvent (35) carry 4 x bytes
4-7 more; numbers in the byte order the client named in its first byte.
A ConfigureNotify (22; 0x80 added when sent) whose window is among the
client's resource ids is dropped. Like an X server object (.display,
.env, .run), in a thread of the test's own process."""
import os
import selectors
import socket
import struct
import threading

import harness

SOCKETS = "/tmp/.X11-unix"
REPLY, CONFIGURE_NOTIFY, GENERIC_EVENT = 1, 22, 35
SET_UP_SUCCESS = 1
IO_SECONDS = 10  # a peer that takes no bytes for this long is given up


def claim_display():
    """A display number nobody holds, locked as X servers lock theirs (a
    server started meanwhile passes over a lock whose process lives), and
    its socket listening. Returns the number and the socket."""
    os.makedirs(SOCKETS, exist_ok=True)
    for number in range(600, 700):
        lock = "/tmp/.X%d-lock" % number
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        with os.fdopen(fd, "w") as f:
            f.write("%10d\n" % os.getpid())
        listener = socket.socket(socket.AF_UNIX)
        try:
            listener.bind(os.path.join(SOCKETS, "X%d" % number))
        except OSError:  # a socket left behind by a server gone
            listener.close()
            os.unlink(lock)
            continue
        listener.listen(8)
        return number, listener
    raise AssertionError("no free display number in 600-699 for the ConfigureNotify filter")


class ServerStream:
    """The server's bytes to one client, framed; .feed returns those to pass
    on and counts what it drops in .dropped."""

    def __init__(self, order):
        self.order = order
        self.pending = b""
        self.set_up = False
        self.ids = None  # the client's resource-id base and mask
        self.dropped = 0

    def number(self, fmt, at):
        return struct.unpack_from(self.order + fmt, self.pending, at)[0]

    def frame_length(self):
        """The length of the frame at the start of .pending, or None until
        its header is all there."""
        if not self.set_up:
            return 8 + 4 * self.number("H", 6) if len(self.pending) >= 8 else None
        if len(self.pending) < 32:
            return None
        code = self.pending[0]
        return 32 + 4 * self.number("I", 4) if code == REPLY or code & 0x7f == GENERIC_EVENT else 32

    def lost(self):
        """Whether the frame at the start of .pending is one to drop."""
        if not self.set_up:
            if self.pending[0] == SET_UP_SUCCESS:
                self.ids = self.number("I", 12), self.number("I", 16)
            self.set_up = True
            return False
        if self.pending[0] & 0x7f != CONFIGURE_NOTIFY or self.ids is None:
            return False
        base, mask = self.ids
        return self.number("I", 8) & ~mask == base

    def feed(self, data):
        self.pending += data
        kept = []
        while True:
            length = self.frame_length()
            if length is None or len(self.pending) < length:
                return b"".join(kept)
            if self.lost():
                self.dropped += 1
            else:
                kept.append(self.pending[:length])
            self.pending = self.pending[length:]


class Connection:
    """One client's connection and the filter's own to the server."""

    def __init__(self, client, server_path):
        self.client = client
        self.server = socket.socket(socket.AF_UNIX)
        self.server.settimeout(IO_SECONDS)
        self.server.connect(server_path)
        self.client.settimeout(IO_SECONDS)
        self.stream = None  # known from the client's first byte

    def from_client(self):
        data = self.client.recv(65536)
        if data and self.stream is None:
            self.stream = ServerStream("<" if data[:1] == b"l" else ">")
        self.server.sendall(data)
        return bool(data)

    def from_server(self):
        data = self.server.recv(65536)
        if data:
            self.client.sendall(self.stream.feed(data))
        return bool(data)

    def close(self):
        self.client.close()
        self.server.close()


class ConfigureNotifyFilter:
    """The filter in front of X server x (a local one, ":N")."""

    def __init__(self, x):
        self.x = x
        self.server_path = os.path.join(SOCKETS, "X" + x.display.lstrip(":"))
        self.number, self.listener = claim_display()
        self.display = ":%d" % self.number
        self.env = dict(x.env, DISPLAY=self.display)
        self.connections = []
        self.failure = None
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.serve, name="ConfigureNotify filter", daemon=True)
        self.thread.start()

    def run(self, *args, **kw):
        return self.x.run(*args, **kw)

    def dropped(self):
        """How many ConfigureNotify events it has dropped."""
        return sum(c.stream.dropped for c in self.connections if c.stream is not None)

    def serve(self):
        try:
            with selectors.DefaultSelector() as selector:
                selector.register(self.listener, selectors.EVENT_READ)
                while not self.stopping.is_set():
                    for key, _ in selector.select(timeout=0.1):
                        self.ready(selector, key)
        except Exception as e:  # noqa: BLE001 (named when the test stops it)
            self.failure = e

    def ready(self, selector, key):
        if key.fileobj is self.listener:
            c = Connection(self.listener.accept()[0], self.server_path)
            self.connections.append(c)
            selector.register(c.client, selectors.EVENT_READ, (c, c.from_client))
            selector.register(c.server, selectors.EVENT_READ, (c, c.from_server))
            return
        c, forward = key.data
        try:
            open_still = forward()
        except OSError:  # a peer gone or stuck: as if it had closed
            open_still = False
        if not open_still:
            selector.unregister(c.client)
            selector.unregister(c.server)
            c.close()

    def stop(self):
        self.stopping.set()
        self.thread.join(timeout=harness.COMMAND_SECONDS)
        alive = self.thread.is_alive()
        if not alive:
            for c in self.connections:
                c.close()
        self.listener.close()
        os.unlink(os.path.join(SOCKETS, "X%d" % self.number))
        os.unlink("/tmp/.X%d-lock" % self.number)
        if alive:
            raise harness.TimedOut("timed out after %g s: the ConfigureNotify filter did not stop"
                                   % harness.COMMAND_SECONDS)
        if self.failure is not None:
            raise AssertionError("the ConfigureNotify filter failed: %r" % self.failure)
