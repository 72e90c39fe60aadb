"""A window manager that names itself as EWMH asks (_NET_SUPPORTING_WM_CHECK
on the root and on a window of its own, _NET_WM_STATE_FULLSCREEN among
_NET_SUPPORTED) and never answers a request: a full screen asked of it is
never granted. With the argument "no-map" it also takes the root's
SubstructureRedirect, as a window manager does, so that every map request
comes to it, and answers none: no window is ever shown. Run as a script
with DISPLAY set; it writes "ready" once the properties are in place and
stays until its standard input closes or it is ended. A test starts it
with SilentWindowManager(x, *args)."""
import ctypes
import os
import select
import subprocess
import sys

from libx11 import declared

XA_ATOM = 4
XA_WINDOW = 33
PROP_MODE_REPLACE = 0
SUBSTRUCTURE_REDIRECT = 1 << 20


def main():
    x = declared({
        "XOpenDisplay": (ctypes.c_void_p, [ctypes.c_char_p]),
        "XDefaultRootWindow": (ctypes.c_ulong, [ctypes.c_void_p]),
        "XCreateSimpleWindow": (ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2
                                + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2),
        "XInternAtom": (ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]),
        "XChangeProperty": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                           ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]),
        "XSync": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
        "XSelectInput": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]),
    })
    dpy = x.XOpenDisplay(None)
    if not dpy:
        sys.exit("silent_wm: cannot open the display")
    root = x.XDefaultRootWindow(dpy)
    if sys.argv[1:] == ["no-map"]:
        x.XSelectInput(dpy, root, SUBSTRUCTURE_REDIRECT)  # another manager would make this fail
    own = x.XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0)

    def longs(window, name, kind, values):
        data = (ctypes.c_long * len(values))(*values)
        x.XChangeProperty(dpy, window, x.XInternAtom(dpy, name, 0), kind, 32, PROP_MODE_REPLACE, data, len(values))

    check = b"_NET_SUPPORTING_WM_CHECK"
    longs(own, check, XA_WINDOW, [own])
    longs(root, check, XA_WINDOW, [own])
    longs(root, b"_NET_SUPPORTED", XA_ATOM,
          [x.XInternAtom(dpy, name, 0) for name in (b"_NET_WM_STATE", b"_NET_WM_STATE_FULLSCREEN", check)])
    x.XSync(dpy, 0)
    print("ready", flush=True)
    sys.stdin.read()


class SilentWindowManager:
    """The manager above on X server x, in a process of its own, once its
    properties are in place."""

    def __init__(self, x, *args):
        import harness
        self.proc = subprocess.Popen([sys.executable, os.path.abspath(__file__)] + list(args),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=x.env)
        if not select.select([self.proc.stdout], [], [], harness.COMMAND_SECONDS)[0]:
            self.stop()
            raise harness.TimedOut("timed out after %g s: the silent window manager did not start"
                                   % harness.COMMAND_SECONDS)
        if self.proc.stdout.readline() != b"ready\n":
            self.stop()
            raise AssertionError("the silent window manager did not start")

    def stop(self):
        import harness
        self.proc.stdin.close()
        harness.stop_process(self.proc)
        self.proc.stdout.close()


if __name__ == "__main__":
    main()
