"""Tries to take the keyboard, as any other program on the desktop would
when the user types into it: XGrabKeyboard on the root window, through
Xlib with ctypes. A full screen that holds the keyboard makes it fail."""
import ctypes
import ctypes.util

GRAB_SUCCESS = 0
GRAB_MODE_ASYNC = 1


def keyboard_free(display_name):
    """True when another client can take the keyboard (and gives it back)."""
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                ctypes.c_ulong]
    x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x.XOpenDisplay(display_name.encode())
    assert dpy, "cannot open " + display_name
    got = x.XGrabKeyboard(dpy, x.XDefaultRootWindow(dpy), 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0)
    if got == GRAB_SUCCESS:
        x.XUngrabKeyboard(dpy, 0)
    x.XSync(dpy, 0)
    x.XCloseDisplay(dpy)
    return got == GRAB_SUCCESS
