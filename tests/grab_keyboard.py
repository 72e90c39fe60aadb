"""Tries to take the keyboard, as any other program on the desktop would
when the user types into it: XGrabKeyboard on the root window, through
Xlib with ctypes. A full screen that holds the keyboard makes it fail.

    python3 grab_keyboard.py DISPLAY

holds the keyboard as an open menu or a screen locker does: takes it as
soon as it is free, writes "held", and gives it back at the end of its
standard input.

    python3 grab_keyboard.py DISPLAY frozen

freezes it instead, as a client's synchronous grab of the pointer does
(a drag being handled): another client's grab of the keyboard is then
refused as frozen, not as held."""
import ctypes
import sys
import time

from libx11 import declared

GRAB_SUCCESS = 0
GRAB_FROZEN = 4
GRAB_MODE_SYNC = 0
GRAB_MODE_ASYNC = 1


def xlib():
    return declared({
        "XOpenDisplay": (ctypes.c_void_p, [ctypes.c_char_p]),
        "XDefaultRootWindow": (ctypes.c_ulong, [ctypes.c_void_p]),
        "XGrabKeyboard": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                         ctypes.c_ulong]),
        "XUngrabKeyboard": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong]),
        "XGrabPointer": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]),
        "XUngrabPointer": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong]),
        "XSync": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
        "XCloseDisplay": (ctypes.c_int, [ctypes.c_void_p]),
    })


def keyboard_free(display_name):
    """True when another client can take the keyboard (and gives it back)."""
    x = xlib()
    dpy = x.XOpenDisplay(display_name.encode())
    assert dpy, "cannot open " + display_name
    got = x.XGrabKeyboard(dpy, x.XDefaultRootWindow(dpy), 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0)
    if got == GRAB_SUCCESS:
        x.XUngrabKeyboard(dpy, 0)
    x.XSync(dpy, 0)
    x.XCloseDisplay(dpy)
    return got == GRAB_SUCCESS


def hold_keyboard(display_name, timeout=10):
    x = xlib()
    dpy = x.XOpenDisplay(display_name.encode())
    assert dpy, "cannot open " + display_name
    end = time.monotonic() + timeout
    while x.XGrabKeyboard(dpy, x.XDefaultRootWindow(dpy), 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0) != GRAB_SUCCESS:
        assert time.monotonic() < end, "the keyboard was never free"
        time.sleep(0.01)
    x.XSync(dpy, 0)
    print("held", flush=True)
    sys.stdin.read()
    x.XUngrabKeyboard(dpy, 0)
    x.XCloseDisplay(dpy)


def freeze_keyboard(display_name, timeout=10):
    """A grab of the pointer that freezes the keyboard, once another
    client's grab of the keyboard is seen refused as frozen."""
    x = xlib()
    dpy = x.XOpenDisplay(display_name.encode())
    assert dpy, "cannot open " + display_name
    end = time.monotonic() + timeout
    while x.XGrabPointer(dpy, x.XDefaultRootWindow(dpy), 0, 0, GRAB_MODE_ASYNC, GRAB_MODE_SYNC, 0, 0, 0) \
            != GRAB_SUCCESS:
        assert time.monotonic() < end, "the pointer was never free"
        time.sleep(0.01)
    x.XSync(dpy, 0)
    other = x.XOpenDisplay(display_name.encode())
    assert x.XGrabKeyboard(other, x.XDefaultRootWindow(other), 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0) \
        == GRAB_FROZEN, "the keyboard is not frozen"
    x.XCloseDisplay(other)
    print("held", flush=True)
    sys.stdin.read()
    x.XUngrabPointer(dpy, 0)
    x.XCloseDisplay(dpy)


if __name__ == "__main__":
    (freeze_keyboard if sys.argv[2:] == ["frozen"] else hold_keyboard)(sys.argv[1])
