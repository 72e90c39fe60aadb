"""What an X screen shows, frame by frame: the root window grabbed every
20 ms or so (XGetImage on a connection of its own, in a thread of its own)
while something happens, each grab kept where it differs from the one
before. A screen that shows a wrong picture for a frame or two between
right ones is caught where a test's settled reads would pass it by."""
import ctypes
import threading
import time

from libx11 import declared


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def xlib():
    return declared({
        "XOpenDisplay": (ctypes.c_void_p, [ctypes.c_char_p]),
        "XDefaultRootWindow": (ctypes.c_ulong, [ctypes.c_void_p]),
        "XGetImage": (ctypes.POINTER(XImage), [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]),
        "XDestroyImage": (ctypes.c_int, [ctypes.POINTER(XImage)]),
        "XCloseDisplay": (ctypes.c_int, [ctypes.c_void_p]),
        "XDisplayWidth": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
        "XDisplayHeight": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
    })


ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2


class Recorder:
    """Frames of the root window of a 24-bit X server (display name), as
    (seconds from the start, RGB bytes row by row, width, height), from
    start() to stop(); a frame equal to the one before is not kept again."""

    def __init__(self, display, every=0.02):
        self.x = xlib()
        self.dpy = self.x.XOpenDisplay(display.encode())
        assert self.dpy, "the recorder cannot open " + display
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.w, self.h = self.x.XDisplayWidth(self.dpy, 0), self.x.XDisplayHeight(self.dpy, 0)
        self.every = every
        self.frames = []
        self.grabs = 0
        self.running = False

    def grab(self):
        """The root window now, as RGB bytes (the server's 32-bit pixels,
        blue first, on this little-endian machine)."""
        img = self.x.XGetImage(self.dpy, self.root, 0, 0, self.w, self.h, ALL_PLANES, Z_PIXMAP)
        assert img, "no picture of the root window"
        try:
            im = img.contents
            assert im.bits_per_pixel == 32 and im.bytes_per_line == 4 * self.w, "not a 32-bit picture"
            raw = ctypes.string_at(im.data, 4 * self.w * self.h)
        finally:
            self.x.XDestroyImage(img)
        return raw

    @staticmethod
    def rgb(raw):
        out = bytearray(len(raw) // 4 * 3)
        out[0::3], out[1::3], out[2::3] = raw[2::4], raw[1::4], raw[0::4]
        return bytes(out)

    def run(self):
        start = time.monotonic()
        last = None
        while self.running:
            began = time.monotonic()
            raw = self.grab()
            self.grabs += 1
            if raw != last:
                self.frames.append((began - start, raw))
                last = raw
            time.sleep(max(0.0, self.every - (time.monotonic() - began)))

    def start(self):
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()
        return self

    def stop(self):
        """The frames recorded, each as (seconds, RGB bytes, width, height)."""
        self.running = False
        self.thread.join(timeout=30)
        self.x.XCloseDisplay(self.dpy)
        return [(t, self.rgb(raw), self.w, self.h) for t, raw in self.frames]
