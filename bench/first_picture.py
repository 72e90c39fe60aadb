"""The time from the last answer to the complete first picture, full screen
on a private 1920x1080 Xvfb with fifteen waves (the picture 5 x 5 a pixel,
1600 x 1000): the program is given every answer but the last, and once it
waits in its read of the last one, that answer is written and the clock
starts; it stops when the picture's rightmost column shows. The first
frame builds up from the left, one column after another, so its last
column is the last thing drawn. The screen is read there, one pixel wide,
with XGetImage through ctypes, every millisecond or so.

RIPPLES_CPU_ROUNDS runs (default 5); RIPPLES_CPU_BASELINE adds the builds
it names, as for cpu.py, run in turn with this build's."""
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.append(os.path.join(HERE, "..", "tests"))
import harness  # noqa: E402
from cpu import ANSWERS, BASELINES  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
ROUNDS = int(os.environ.get("RIPPLES_CPU_ROUNDS", "5"))
SCREEN = (1920, 1080)
K = 5
LAST_COLUMN = ((SCREEN[0] - 320 * K) // 2 + 319 * K + K // 2, (SCREEN[1] - 200 * K) // 2, 200 * K)


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as the pixels' place."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """A connection of our own to the X server, to read its root window."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        assert self.dpy, "cannot open " + display
        self.root = self.x.XDefaultRootWindow(self.dpy)

    def column_shows(self):
        """Whether any pixel of the picture's last column is not black."""
        cx, top, h = LAST_COLUMN
        image = self.x.XGetImage(self.dpy, self.root, cx, top, 1, h, 0xFFFFFFFF, 2)  # ZPixmap
        assert image, "XGetImage failed"
        im = image.contents
        step = im.bytes_per_line
        data = ctypes.string_at(im.data, step * h)
        self.x.XFree(im.data)
        self.x.XFree(image)
        return any(data[i * step:i * step + 3] != b"\0\0\0" for i in range(h))

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def first_picture_ms(binary):
    x = harness.Xvfb(size="%dx%dx24" % SCREEN)
    home = tempfile.TemporaryDirectory()
    screen = None
    proc = subprocess.Popen(harness.EMULATOR + [binary], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=dict(x.env, HOME=home.name), cwd=home.name)
    try:
        screen = Screen(x.display)
        lines = ANSWERS.splitlines(True)
        reads = harness.wait_until_reading_standard_input(proc.pid, binary)  # the first question
        proc.stdin.write("".join(lines[:-1]).encode())
        proc.stdin.flush()
        harness.wait_until_reading_standard_input(proc.pid, binary, reads)  # all read, the last awaited
        proc.stdin.write(lines[-1].encode())
        proc.stdin.flush()
        t0 = time.monotonic()
        harness.wait_until(screen.column_shows, 10, "the picture's last column never showed", every=0.001)
        return 1000 * (time.monotonic() - t0)
    finally:
        if screen is not None:
            screen.close()
        harness.press(x, "Escape")
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        home.cleanup()
        x.stop()


def main():
    binaries = [("ripples", os.path.join(BUILD, "ripples"))] + BASELINES
    got = {name: [] for name, _ in binaries}
    for n in range(ROUNDS):
        for name, binary in binaries[n % len(binaries):] + binaries[:n % len(binaries)]:
            got[name].append(first_picture_ms(binary))
            print("round %d  %-8s %6.1f ms" % (n + 1, name, got[name][-1]), flush=True)
    print("\nfrom the last answer to the whole first picture, 1920x1080 full screen, 15 waves, %d runs:" % ROUNDS)
    for name, _ in binaries:
        v = got[name]
        print("%-8s median %6.1f ms (%.1f-%.1f)" % (name, statistics.median(v), min(v), max(v)))


if __name__ == "__main__":
    main()
