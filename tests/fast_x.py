"""A connection of the test's own to an X server, through Xlib and XTest
with ctypes: keys pressed and released, and a window read back, each in
well under a millisecond, fast enough to time what happens within a frame
(xdotool and import start a process each time)."""
import ctypes

from libx11 import declared


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, as far as bytes_per_line."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


def _libraries():
    x = declared({
        "XOpenDisplay": (ctypes.c_void_p, [ctypes.c_char_p]),
        "XCloseDisplay": (ctypes.c_int, [ctypes.c_void_p]),
        "XSync": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
        "XStringToKeysym": (ctypes.c_ulong, [ctypes.c_char_p]),
        "XKeysymToKeycode": (ctypes.c_ubyte, [ctypes.c_void_p, ctypes.c_ulong]),
        "XGetImage": (ctypes.POINTER(XImage), [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]),
        "XDestroyImage": (ctypes.c_int, [ctypes.POINTER(XImage)]),
    })
    xtst = declared({"XTestFakeKeyEvent": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                           ctypes.c_ulong])}, "Xtst")
    return x, xtst


class FastX:
    def __init__(self, display_name):
        self.x, self.xtst = _libraries()
        self.dpy = self.x.XOpenDisplay(display_name.encode())
        assert self.dpy, "cannot open " + display_name

    def key(self, keyname, down):
        """A key pressed or released, once the server has sent the event on."""
        code = self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(keyname.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)

    def pixels(self, window, width, height):
        """The window's pixels, as the server holds them now, as bytes."""
        image = self.x.XGetImage(self.dpy, window, 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
        assert image, "cannot read window 0x%x" % window
        shot = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        self.x.XDestroyImage(image)
        return shot

    def close(self):
        self.x.XCloseDisplay(self.dpy)
