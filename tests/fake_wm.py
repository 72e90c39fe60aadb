"""A window manager of a few lines, through Xlib with ctypes, that says it
offers the full screen (EWMH) and answers a request for it in one of two
ways, to see how the program judges the answer:

  no-state   stretches the window over the screen when asked, but never
             lists _NET_WM_STATE_FULLSCREEN in the window's state: no grant;
  at-map     grants it while it maps the window, before the program asks,
             as the program marked the window full screen beforehand: the
             window has the screen's size and the state during the mode
             set that maps it, and no later event says so. Leaving the
             full screen, it answers the program's next resize with a
             size of its own, the screen less 320 x 80, as kwin gives
             back an older size: during the mode set that asks.

Every other request is done as asked; each window mapped is said on
standard output, whether it was marked full screen and its size hints'
flags. A test starts it with
FakeWindowManager(x, policy); as a program, `python3 fake_wm.py DISPLAY
POLICY` writes "managing" once it has the screen and runs until ended."""
import ctypes
import os
import select
import subprocess
import sys

import harness
from libx11 import declared

MAP_REQUEST, CONFIGURE_REQUEST, CLIENT_MESSAGE = 20, 23, 33
SUBSTRUCTURE_REDIRECT, SUBSTRUCTURE_NOTIFY = 1 << 20, 1 << 19
XA_ATOM, XA_WINDOW, PROP_MODE_REPLACE = 4, 33, 0
XA_WM_NORMAL_HINTS, XA_WM_SIZE_HINTS = 40, 41
REMOVE, ADD = 0, 1
CW_X, CW_Y, CW_WIDTH, CW_HEIGHT = 1, 2, 4, 8
Window = ctypes.c_ulong
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", Window), ("window", Window)]


class ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", Window), ("window", Window), ("x", ctypes.c_int),
                ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", Window), ("detail", ctypes.c_int),
                ("value_mask", ctypes.c_ulong)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", MapRequest), ("configure", ConfigureRequest),
                ("message", ClientMessage), ("pad", ctypes.c_long * 24)]


def xlib():
    return declared({
        "XOpenDisplay": (ctypes.c_void_p, [ctypes.c_char_p]),
        "XDefaultRootWindow": (Window, [ctypes.c_void_p]),
        "XDefaultScreen": (ctypes.c_int, [ctypes.c_void_p]),
        "XDisplayWidth": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
        "XDisplayHeight": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
        "XConnectionNumber": (ctypes.c_int, [ctypes.c_void_p]),
        "XInternAtom": (ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]),
        "XCreateSimpleWindow": (Window, [ctypes.c_void_p, Window] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3
                                + [ctypes.c_ulong] * 2),
        "XChangeProperty": (ctypes.c_int, [ctypes.c_void_p, Window, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_void_p, ctypes.c_int]),
        "XGetWindowProperty": (ctypes.c_int, [ctypes.c_void_p, Window, ctypes.c_ulong, ctypes.c_long,
                                              ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                              ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                              ctypes.POINTER(ctypes.c_void_p)]),
        "XFree": (ctypes.c_int, [ctypes.c_void_p]),
        "XSetErrorHandler": (ctypes.c_void_p, [ErrorHandler]),
        "XSelectInput": (ctypes.c_int, [ctypes.c_void_p, Window, ctypes.c_long]),
        "XSync": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
        "XPending": (ctypes.c_int, [ctypes.c_void_p]),
        "XNextEvent": (ctypes.c_int, [ctypes.c_void_p, ctypes.POINTER(XEvent)]),
        "XMapWindow": (ctypes.c_int, [ctypes.c_void_p, Window]),
        "XMoveResizeWindow": (ctypes.c_int, [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                             ctypes.c_uint]),
        "XGetGeometry": (ctypes.c_int, [ctypes.c_void_p, Window, ctypes.POINTER(Window)]
                         + [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4),
    })


class FakeWM:
    def __init__(self, display_name, policy):
        self.x = x = xlib()
        self.policy = policy
        self.dpy = x.XOpenDisplay(display_name.encode())
        assert self.dpy, "cannot open " + display_name
        self.root = x.XDefaultRootWindow(self.dpy)
        screen = x.XDefaultScreen(self.dpy)
        self.screen_size = (x.XDisplayWidth(self.dpy, screen), x.XDisplayHeight(self.dpy, screen))
        self.state, self.fullscreen = self.atom("_NET_WM_STATE"), self.atom("_NET_WM_STATE_FULLSCREEN")
        self.leaving = set()  # windows that left the full screen, not resized since
        x.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
        x.XSync(self.dpy, 0)  # another manager would make this fail
        # From here on, a request about a window already gone is no fault.
        self.ignore = ErrorHandler(lambda dpy, error: 0)
        x.XSetErrorHandler(self.ignore)
        # EWMH: a window of its own, named on the root and by itself.
        own = x.XCreateSimpleWindow(self.dpy, self.root, -1, -1, 1, 1, 0, 0, 0)
        check = self.atom("_NET_SUPPORTING_WM_CHECK")
        for w in (self.root, own):
            self.set_longs(w, check, XA_WINDOW, [own])
        self.set_longs(self.root, self.atom("_NET_SUPPORTED"), XA_ATOM, [self.state, self.fullscreen])
        x.XSync(self.dpy, 0)

    def atom(self, name):
        return self.x.XInternAtom(self.dpy, name.encode(), 0)

    def set_longs(self, window, prop, kind, values):
        items = (ctypes.c_long * max(len(values), 1))(*values)
        self.x.XChangeProperty(self.dpy, window, prop, kind, 32, PROP_MODE_REPLACE, ctypes.cast(items, ctypes.c_void_p),
                               len(values))

    def marked_fullscreen(self, window):
        """Whether the window's own _NET_WM_STATE lists the full screen."""
        kind, fmt, n, left, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), \
            ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.dpy, window, self.state, 0, 64, 0, XA_ATOM, ctypes.byref(kind),
                                     ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(left),
                                     ctypes.byref(data)) != 0 or not data.value:
            return False
        items = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))
        listed = fmt.value == 32 and any(items[i] == self.fullscreen for i in range(n.value))
        self.x.XFree(data)
        return listed

    def cover_screen(self, window):
        self.x.XMoveResizeWindow(self.dpy, window, 0, 0, *self.screen_size)

    def geometry(self, window):
        """x, y, width, height"""
        root, at, size = Window(), [ctypes.c_int() for _ in range(2)], [ctypes.c_uint() for _ in range(4)]
        self.x.XGetGeometry(self.dpy, window, ctypes.byref(root), *[ctypes.byref(v) for v in at + size])
        return [v.value for v in at + size[:2]]

    def size_hint_flags(self, window):
        """The flags of the window's WM_NORMAL_HINTS, 0 without them."""
        kind, fmt, n, left, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), \
            ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.dpy, window, XA_WM_NORMAL_HINTS, 0, 18, 0, XA_WM_SIZE_HINTS,
                                     ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(left),
                                     ctypes.byref(data)) != 0 or not data.value:
            return 0
        flags = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0] if n.value > 0 else 0
        self.x.XFree(data)
        return flags

    def on_map(self, window):
        # Said for the tests: how the window came to be mapped.
        print("mapped full-screen=%d hints=%d" % (self.marked_fullscreen(window), self.size_hint_flags(window)),
              flush=True)
        granted = self.policy == "at-map" and self.marked_fullscreen(window)
        if granted:
            self.cover_screen(window)
        # The window's state is the manager's from its map on.
        self.set_longs(window, self.state, XA_ATOM, [self.fullscreen] if granted else [])
        self.x.XMapWindow(self.dpy, window)

    def on_configure(self, e):
        x, y, w, h = self.geometry(e.window)
        x, y = (e.x if e.value_mask & CW_X else x), (e.y if e.value_mask & CW_Y else y)
        w, h = (e.width if e.value_mask & CW_WIDTH else w), (e.height if e.value_mask & CW_HEIGHT else h)
        if self.policy == "at-map" and self.marked_fullscreen(e.window):
            return  # a window held full screen keeps the screen's size
        if e.window in self.leaving:
            self.leaving.discard(e.window)
            w, h = self.screen_size[0] - 320, self.screen_size[1] - 80
        # kept on the screen, as managers keep a window
        x, y = max(0, min(x, self.screen_size[0] - w)), max(0, min(y, self.screen_size[1] - h))
        self.x.XMoveResizeWindow(self.dpy, e.window, x, y, w, h)

    def on_state_message(self, e):
        if e.data[1] != self.fullscreen and e.data[2] != self.fullscreen:
            return
        if e.data[0] == ADD:
            self.cover_screen(e.window)  # both policies stretch the window
            self.set_longs(e.window, self.state, XA_ATOM, [self.fullscreen] if self.policy == "at-map" else [])
        elif e.data[0] == REMOVE:
            self.set_longs(e.window, self.state, XA_ATOM, [])
            if self.policy == "at-map":
                self.leaving.add(e.window)

    def run(self):
        print("managing", flush=True)
        fd = self.x.XConnectionNumber(self.dpy)
        e = XEvent()
        while True:
            if not self.x.XPending(self.dpy):
                select.select([fd], [], [])
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(e))
                if e.type == MAP_REQUEST:
                    self.on_map(e.map.window)
                elif e.type == CONFIGURE_REQUEST:
                    self.on_configure(e.configure)
                elif e.type == CLIENT_MESSAGE and e.message.message_type == self.state:
                    self.on_state_message(e.message)
            self.x.XSync(self.dpy, 0)


class FakeWindowManager:
    """The manager above on X server x, in a process of its own, once it
    manages the screen."""

    def __init__(self, x, policy):
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__), x.display, policy],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if not select.select([self.proc.stdout], [], [], harness.COMMAND_SECONDS)[0]:
            self.stop()
            raise harness.TimedOut("timed out after %g s: the fake window manager did not start"
                                   % harness.COMMAND_SECONDS)
        if self.proc.stdout.readline() != "managing\n":
            self.proc.wait(timeout=harness.COMMAND_SECONDS)
            raise AssertionError("the fake window manager did not start: " + self.proc.stderr.read())

    def stop(self):
        harness.stop_process(self.proc)
        self.proc.stdout.close()
        self.proc.stderr.close()


if __name__ == "__main__":
    FakeWM(sys.argv[1], sys.argv[2]).run()
