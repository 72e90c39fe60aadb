"""The picture scaled to today's screens: full screen at the desktop's own
resolution, with every picture pixel a block of one grey and black around
it, the video mode never switched; a window sized to the screen; the pixel
shape of a 4:3 monitor; Alt+Enter and F11 between the two; and the same
under window managers and Wayland compositors. Every grab is compared with
the independent model of the picture."""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import failure_pictures
import harness
from harness import Ripples, Xvfb, drawn, settled, still, wait_until
from libx11 import declared
from model import Wave, frames_matching
from configure_filter import ConfigureNotifyFilter
from fake_wm import FakeWindowManager
from test_desktops import Openbox, Weston, XorgDummy, children, ends_by_esc, needs, stop_process
from grab_keyboard import keyboard_free
from wm_close import close_window

WAVES = [Wave(50, 5, 2, 160, 100), Wave(30, 7, -3, 60, 150)]
ANSWERS = "%d\n" % len(WAVES) + "".join(w.answers() for w in WAVES)

# Every case of the suite waits out its deadlines where P or the keys do
# nothing: once one case has timed out, every case after it, in any table,
# is given up, and the suite fails within a minute.
GIVE_UP = harness.StopAtTimeout()


def modeline(w, h):
    """The mode cvt gives for w x h at 60 Hz, named WxH."""
    line = subprocess.run(["cvt", str(w), str(h), "60"], capture_output=True, text=True, check=True,
                          timeout=10).stdout
    timings = re.search(r'Modeline "[^"]*"\s+(.*)', line).group(1)
    return 'Modeline "%dx%d" %s' % (w, h, timings)


def xorg_config(modes):
    """An Xorg on the dummy driver that offers exactly these modes, the first
    one current (Xinerama keeps the driver from adding its own)."""
    names = " ".join('"%dx%d"' % m for m in modes)
    return """\
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
    DacSpeed 1000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
%s
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes %s
    EndSubSection
EndSection
Section "ServerLayout"
    Identifier "layout"
    Screen "screen"
    Option "Xinerama" "true"
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
EndSection
""" % ("\n".join("    " + modeline(*m) for m in modes), names)


ONLY_1080 = [(1920, 1080)]
ONLY_2160 = [(3840, 2160)]
USUAL_MODES = [(1920, 1080), (1680, 1050), (1280, 1024), (1024, 768), (800, 600), (640, 480)]
# One of them the picture's exact size: Allegro's full screen would switch to it.
WITH_THE_PICTURES_SIZE = [(1600, 900), (1440, 900), (1280, 1024), (1280, 800), (1024, 768), (640, 480)]


def grab(x, window="root"):
    """A window's pixels as rows of RGB bytes, with its width and height, all
    from one picture (a window may change its size between two requests)."""
    got = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=x.env,
                         capture_output=True, timeout=60)
    assert got.returncode == 0, "no picture of window %s: %s" % (window, got.stderr.decode(errors="replace"))
    ppm = got.stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    w, h = int(m.group(1)), int(m.group(2))
    shot = ppm[m.end():]
    assert len(shot) == w * h * 3, (len(shot), w, h)
    return shot, w, h


def scaled_picture(shot, w, h, left, top, kx, ky):
    """The 64,000 greys of a picture shown at (left, top) in blocks of kx x ky,
    column by column like the program draws; fails unless every block is
    one grey and everything around the picture is black."""
    stride = w * 3
    pw, ph = 320 * kx, 200 * ky
    assert 0 <= left and left + pw <= w and 0 <= top and top + ph <= h, "the picture does not fit"
    rows = [shot[y * stride:(y + 1) * stride] for y in range(h)]
    black = bytes(stride)
    for y in list(range(top)) + list(range(top + ph, h)):
        assert rows[y] == black, "row %d above or below the picture is not black" % y
    greys = [0] * 64000
    for ry in range(200):
        first = rows[top + ry * ky]
        for j in range(1, ky):
            assert rows[top + ry * ky + j] == first, "picture row %d differs in its screen row %d" % (ry, j)
        assert first[:left * 3] == bytes(left * 3), "left of picture row %d is not black" % ry
        assert first[(left + pw) * 3:] == bytes(stride - (left + pw) * 3), "right of row %d is not black" % ry
        for rx in range(320):
            at = (left + rx * kx) * 3
            block = first[at:at + kx * 3]
            assert block == block[:3] * kx, "pixel %d,%d is no block of one colour" % (rx, ry)
            r, g, b = block[:3]
            assert r == g == b, "pixel %d,%d is not grey: %r" % (rx, ry, (r, g, b))
            greys[rx * 200 + ry] = r
    return greys


def centred(w, h, kx, ky):
    return (w - 320 * kx) // 2, (h - 200 * ky) // 2


def window_named_ripples(x):
    """Allegro's managed window, which carries the program's name, once it
    is mapped (it has its name from the start)."""
    def found():
        tree = x.run("xwininfo", "-root", "-tree").stdout
        m = re.search(r'^\s*(0x[0-9a-f]+) "ripples": ', tree, re.M)
        return m.group(1) if m and "IsViewable" in x.run("xwininfo", "-id", m.group(1)).stdout else None
    return wait_until(found, 20, "no window named ripples was shown")


def viewable_size(x, size):
    """The id of a viewable window of this size (the picture's own window)."""
    def found():
        tree = x.run("xwininfo", "-root", "-tree").stdout
        for m in re.finditer(r"^\s*(0x[0-9a-f]+) .*?\s%s[+-]" % size, tree, re.M):
            if "IsViewable" in x.run("xwininfo", "-id", m.group(1)).stdout:
                return m.group(1)
        return None
    return wait_until(found, 20, "no viewable %s window" % size)


def paused_frame(test, r, read, press_p):
    """What read() shows once drawn and paused by press_p(): a frame of the
    model."""
    drawn(read)
    press_p()
    shown = still(read)
    failure_pictures.a_frame(WAVES, shown, r.frame_bound(), "the paused picture is no frame")
    return shown


def paused_in_every_size(test, r, x, window, sizes):
    """The window sized to each of `sizes` (w, h, and the picture's left,
    top, kx, ky there) in turn, with Alt+Enter between them: paused on a
    frame of the model in the first, the same frame in place in each
    other."""
    paused = None
    for w, h, left, top, kx, ky in sizes:
        if paused is not None:
            harness.press(x, "alt+Return", window)
        sized(x, window, (w, h))
        read = lambda: scaled_picture(*grab(x, window), left, top, kx, ky)  # noqa: E731
        if paused is None:
            paused = paused_frame(test, r, read, lambda: harness.press(x, "p", window))
        else:
            harness.shown_again(read, paused, "not the paused frame, in place, at %dx%d" % (w, h))


def current_mode(x):
    """The screen's mode as RandR and, where it has one, XF86VidMode see it."""
    return x.run("xrandr", "--current").stdout + x.run("xvidtune", "-show").stdout


class FullScreen(unittest.TestCase):
    """No window manager: the picture fills the screen at its own mode."""

    def run_case(self, x, args, kx, ky):
        w, h = grab(x)[1:]
        before = current_mode(x)
        r = Ripples(harness.BINARY, ANSWERS, x=x, args=args)
        self.addCleanup(r.stop)
        left, top = centred(w, h, kx, ky)
        read = lambda: scaled_picture(*grab(x), left, top, kx, ky)  # noqa: E731
        drawn(read)
        self.assertEqual(current_mode(x), before, "the mode changed")
        harness.press(x, "p")
        shown = still(read)
        self.assertTrue(frames_matching(WAVES, shown, r.frame_bound()), "the paused picture is no frame")
        self.assertEqual(current_mode(x), before, "the mode changed")
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), "")
        self.assertEqual(current_mode(x), before, "the mode was not the same after")

    def test_exact_blocks_in_the_middle_and_the_mode_kept(self):
        cases = (
            ("Xvfb 1920x1080", lambda: Xvfb("1920x1080x24"), [], 5, 5),
            ("Xvfb 1920x1080, 4:3", lambda: Xvfb("1920x1080x24"), ["--aspect", "4:3"], 4, 5),
            ("Xvfb 3840x2160", lambda: Xvfb("3840x2160x24"), [], 10, 10),
            ("Xvfb 1920x1080, --scale 3", lambda: Xvfb("1920x1080x24"), ["--scale", "3"], 3, 3),
            ("Xorg 1920x1080 only", lambda: XorgDummy(xorg_config(ONLY_1080)), [], 5, 5),
            ("Xorg 1920x1080 only, 4:3", lambda: XorgDummy(xorg_config(ONLY_1080)), ["--aspect", "4:3"], 4, 5),
            ("Xorg 3840x2160 only", lambda: XorgDummy(xorg_config(ONLY_2160)), [], 10, 10),
            ("Xorg with the usual modes", lambda: XorgDummy(xorg_config(USUAL_MODES)), [], 5, 5),
            ("Xorg 1600x900 and a mode of 1280x800", lambda: XorgDummy(xorg_config(WITH_THE_PICTURES_SIZE)), [],
             4, 4),
        )
        for name, server, args, kx, ky in cases:
            with self.subTest(name), GIVE_UP:
                x = server()
                self.addCleanup(x.stop)
                self.run_case(x, args, kx, ky)
                x.stop()


    def test_stopped_it_gives_back_the_keyboard_and_comes_back_as_it_was(self):
        """A stop lets go of the keyboard and takes the picture off the
        screen; SIGCONT brings back the full screen it stopped in (also one
        reached by Alt+Enter from a window) at the same paused frame."""
        for args, switched in (([], False), (["--window"], True)):
            with self.subTest(args=args), GIVE_UP:
                x = Xvfb("1920x1080x24")
                self.addCleanup(x.stop)
                # A group of its own: a stop of an orphaned group is dropped.
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=args, process_group=0)
                self.addCleanup(r.stop)
                if switched:
                    window = viewable_size(x, "1280x800")
                    x.run("xdotool", "mousemove", "--window", window, "10", "10")
                    harness.press(x, "alt+Return")
                read = lambda: scaled_picture(*grab(x), 160, 40, 5, 5)  # noqa: E731
                drawn(read)
                harness.press(x, "p")
                paused = still(read)
                self.assertFalse(keyboard_free(x.display), "the full screen does not hold the keyboard")
                r.proc.send_signal(signal.SIGTSTP)
                wait_until(lambda: harness.proc_stat(r.proc.pid)[0] == "T", 10, "ripples did not stop")
                self.assertTrue(keyboard_free(x.display), "the stopped program holds the keyboard")
                self.assertFalse(any(grab(x)[0]), "the stopped program's picture is still on the screen")
                r.proc.send_signal(signal.SIGCONT)
                harness.shown_again(read, paused, "continued, not the same full screen, frame, or pause")
                self.assertFalse(keyboard_free(x.display), "continued, the full screen does not hold the keyboard")
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")
                x.stop()


def screen_bytes(r):
    """The size of the program's shared-memory segment, Allegro's screen
    bitmap, once it has one."""
    def one():
        ids = list(r.segments())
        return ids if len(ids) == 1 else None
    shmid = wait_until(one, 10, "ripples holds no one shared-memory segment")[0]
    out = harness.run_command(["ipcs", "-m", "-i", shmid], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"bytes=(\d+)", out).group(1))


class ScalingPath(unittest.TestCase):
    """Which path a start takes: the X server scales the 320x200 pages
    where it has RENDER; the program widens them itself where it has none,
    or where RIPPLES_CPU_SCALING says so (an empty value does not). Told
    apart by Allegro's screen: one picture tall when the pages are the
    server's to scale, two (both pages on it) when the program widens them.
    The picture is exact either way."""

    def test_render_or_not(self):
        cases = (
            ("RENDER", True, "", 1),
            ("no RENDER", False, "", 2),
            ("RENDER, RIPPLES_CPU_SCALING=1", True, "1", 2),
        )
        for name, render, forced, pages in cases:
            with self.subTest(name), GIVE_UP:
                x = Xvfb("1920x1080x24", render=render)
                self.addCleanup(x.stop)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=[], env={"RIPPLES_CPU_SCALING": forced})
                self.addCleanup(r.stop)
                read = lambda: scaled_picture(*grab(x), 160, 40, 5, 5)  # noqa: E731
                paused_frame(self, r, read, lambda: harness.press(x, "p"))
                self.assertEqual(screen_bytes(r), 1600 * 1000 * 4 * pages)
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")
                x.stop()


class EightBitDesktop(unittest.TestCase):
    """A desktop of 256 colours: the picture's window has the grey ramp in
    its own colormap, installed, in either presentation. (A grab of the
    root window would read it through the root's colormap.)"""

    def test_greys_in_either_presentation(self):
        cases = (("full screen", [], "1920x1080", 160, 40, 5), ("window", ["--window"], "1280x800", 0, 0, 4))
        for name, args, size, left, top, k in cases:
            with self.subTest(name), GIVE_UP:
                x = Xvfb("1920x1080x8")
                self.addCleanup(x.stop)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=args)
                self.addCleanup(r.stop)
                window = viewable_size(x, size)
                wait_until(lambda: "(installed)" in x.run("xwininfo", "-id", window).stdout, 10,
                           "the window's colormap is not installed")
                x.run("xdotool", "mousemove", "--window", window, "10", "10")
                read = lambda: scaled_picture(*grab(x, window), left, top, k, k)  # noqa: E731
                paused_frame(self, r, read, lambda: harness.press(x, "p"))
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")
                x.stop()


class Window(unittest.TestCase):
    """--window: the largest whole scale inside 90 % of the screen."""

    def test_sizes_per_screen(self):
        cases = (
            ("1920x1080", [], 4, 4),
            ("1366x768", [], 3, 3),
            ("3840x2160", [], 9, 9),
            ("1920x1080", ["--aspect", "4:3"], 3, 4),
            ("1920x1080", ["--scale", "2"], 2, 2),
            ("640x480", [], 1, 1),
        )
        for screen, args, kx, ky in cases:
            with self.subTest(screen=screen, args=args), GIVE_UP:
                x = Xvfb(screen + "x24")
                self.addCleanup(x.stop)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--window"] + args)
                self.addCleanup(r.stop)
                window = viewable_size(x, "%dx%d" % (320 * kx, 200 * ky))
                x.run("xdotool", "mousemove", "--window", window, "10", "10")  # focus follows the pointer
                read = lambda: scaled_picture(*grab(x, window), 0, 0, kx, ky)  # noqa: E731
                paused_frame(self, r, read, lambda: harness.press(x, "p"))
                if screen == "640x480":  # the close button, as a window manager sends it
                    close_window(x.display, int(window_named_ripples(x), 16))
                    self.assertEqual(r.wait(timeout=20), 0)
                else:
                    self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")
                x.stop()


class Configuration(unittest.TestCase):
    """An Allegro configuration that names a driver is followed at the scaled
    size: a plain window at a window's size, or Allegro's own full screen
    without its switch of the mode."""

    def test_named_driver_at_the_scaled_size(self):
        cases = (("gfx_card = XWIN", "1280x800", 0, 0, 4), ("gfx_card = XWFS", "1600x1000", 160, 40, 5))
        for line, size, left, top, k in cases:
            with self.subTest(line), GIVE_UP:
                x = Xvfb("1920x1080x24")
                self.addCleanup(x.stop)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=[], allegro_config="[graphics]\n%s\n" % line)
                self.addCleanup(r.stop)
                window = viewable_size(x, size)
                x.run("xdotool", "mousemove", "--window", window, "10", "10")
                target = window if left == 0 else "root"
                read = lambda: scaled_picture(*grab(x, target), left, top, k, k)  # noqa: E731
                paused_frame(self, r, read, lambda: harness.press(x, "p"))
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")
                x.stop()


class Switch(unittest.TestCase):
    """Alt+Enter and F11, both ways, paused: the same exact frame after each
    switch, at the other size; with no window manager and under openbox."""

    def test_both_ways_with_the_same_paused_frame(self):
        for wm in (None, Openbox):
            for chord in ("alt+Return", "F11"):
                with self.subTest(wm=wm.__name__ if wm else "no window manager", key=chord), GIVE_UP:
                    x = Xvfb("1920x1080x24")
                    self.addCleanup(x.stop)
                    if wm:
                        manager = wm(x)
                        self.addCleanup(manager.stop)
                    before = current_mode(x)
                    r = Ripples(harness.BINARY, ANSWERS, x=x, args=[])
                    self.addCleanup(r.stop)
                    full = lambda: scaled_picture(*grab(x), 160, 40, 5, 5)  # noqa: E731
                    drawn(full)
                    harness.press(x, "p")
                    shown = still(full)
                    self.assertTrue(frames_matching(WAVES, shown, r.frame_bound()), "the paused picture is no frame")
                    harness.press(x, chord)
                    window = viewable_size(x, "1280x800")
                    x.run("xdotool", "mousemove", "--window", window, "10", "10")
                    in_window = lambda: scaled_picture(*grab(x, window), 0, 0, 4, 4)  # noqa: E731
                    harness.shown_again(in_window, shown, "the window shows another frame")
                    harness.press(x, chord)
                    viewable_size(x, "1600x1000")
                    harness.shown_again(full, shown, "the full screen shows another frame")
                    harness.press(x, "p")  # and it runs on
                    settled(full, lambda now: now != shown, 10, "the rings did not move again")
                    self.assertEqual(current_mode(x), before)
                    self.assertEqual(r.end(), 0)
                    self.assertEqual(r.stderr(), "")
                    x.stop()


def xwayland_display(server, name, started):
    """What started() gives once the compositor has started its Xwayland;
    the compositor stopped and the test skipped where it cannot start here."""
    def waited():
        return "ended" if server.proc.poll() is not None else started()
    try:
        found = wait_until(waited, 30, "%s started no Xwayland" % name)
    except AssertionError:
        found = "silent"
    if found in ("ended", "silent"):
        server.stop()
        raise unittest.SkipTest("%s with Xwayland cannot start here (%s)" % (name, found))
    return found


def logged(path, pattern):
    """The first match of a pattern in a log written so far, or None."""
    with open(path, errors="replace") as f:
        return re.search(pattern, f.read())


def window_manager_up(server, name):
    wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in server.run("xprop", "-root").stdout, 30,
               "%s's X window manager did not come up" % name)


class Sway:
    """sway on its headless backend with Xwayland, run as nobody (it will not
    run as root), in directories of its own, with one output of width x
    height, or `outputs` (w, h, x, y) side by side. Like an X server object."""

    def __init__(self, width=1920, height=1080, outputs=None):
        needs("sway", "Xwayland", "setpriv", "xhost")
        outputs = outputs or [(width, height, 0, 0)]
        self.dir = tempfile.TemporaryDirectory()
        os.chmod(self.dir.name, 0o755)
        runtime = os.path.join(self.dir.name, "runtime")
        self.runtime = runtime
        os.mkdir(runtime, 0o700)
        config = os.path.join(self.dir.name, "config")
        with open(config, "w") as f:
            f.write("xwayland force\n")
            for i, (w, h, left, top) in enumerate(outputs):
                f.write("output HEADLESS-%d mode %dx%d position %d %d\n" % (i + 1, w, h, left, top))
        log = os.path.join(self.dir.name, "sway.log")
        nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        if os.getuid() == 0:
            os.chown(runtime, 65534, 65534)
            os.chown(self.dir.name, 65534, 65534)
        else:
            nobody = []
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=self.dir.name, XDG_RUNTIME_DIR=runtime, WLR_BACKENDS="headless",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman", WLR_HEADLESS_OUTPUTS=str(len(outputs)))
        self.log = open(log, "w")
        self.proc = subprocess.Popen(nobody + ["env"] + ["%s=%s" % kv for kv in env.items()] +
                                     ["sway", "-d", "-c", config], stdout=subprocess.DEVNULL, stderr=self.log)

        found = xwayland_display(self, "sway", lambda: logged(log, r"Starting Xwayland on (:\d+)"))
        self.display = found.group(1)
        user_env = dict(env, DISPLAY=self.display)
        wait_until(lambda: subprocess.run(nobody + ["env", "DISPLAY=" + self.display, "xhost",
                                                    "+SI:localuser:%s" % os.environ.get("USER", "root")],
                                          env=user_env, capture_output=True, timeout=10).returncode == 0, 30,
                   "sway's Xwayland takes no clients")
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        window_manager_up(self, "sway")

    def run(self, *args, **kw):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, **kw)

    def focus_output(self, number):
        """sway's focus (where it puts a new window) on its output `number`,
        counted from 1."""
        sockets = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
        assert sockets, "sway has no IPC socket"
        done = subprocess.run(["swaymsg", "-s", os.path.join(self.runtime, sockets[0]), "focus", "output",
                               "HEADLESS-%d" % number], capture_output=True, text=True, timeout=10)
        assert done.returncode == 0, done.stdout + done.stderr

    def stop(self):
        stop_process(self.proc)
        self.log.close()
        self.dir.cleanup()


def claim_ewmh_full_screen(display_name, check_window=None):
    """Root window properties that say an EWMH window manager runs and offers
    the full screen, with no window manager behind them: a request for the
    full screen goes unanswered. The manager's window is the root itself,
    or `check_window`, an id that may name no window at all."""
    x = declared({
        "XOpenDisplay": (ctypes.c_void_p, [ctypes.c_char_p]),
        "XDefaultRootWindow": (ctypes.c_ulong, [ctypes.c_void_p]),
        "XInternAtom": (ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]),
        "XChangeProperty": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                           ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]),
        "XCloseDisplay": (ctypes.c_int, [ctypes.c_void_p]),
    })
    dpy = x.XOpenDisplay(display_name.encode())
    assert dpy, "cannot open " + display_name
    root = x.XDefaultRootWindow(dpy)
    xa_atom, xa_window, replace = 4, 33, 0
    check = (ctypes.c_long * 1)(root if check_window is None else check_window)
    x.XChangeProperty(dpy, root, x.XInternAtom(dpy, b"_NET_SUPPORTING_WM_CHECK", 0), xa_window, 32, replace,
                      ctypes.cast(check, ctypes.c_void_p), 1)
    supported = (ctypes.c_long * 1)(x.XInternAtom(dpy, b"_NET_WM_STATE_FULLSCREEN", 0))
    x.XChangeProperty(dpy, root, x.XInternAtom(dpy, b"_NET_SUPPORTED", 0), xa_atom, 32, replace,
                      ctypes.cast(supported, ctypes.c_void_p), 1)
    x.XCloseDisplay(dpy)


class Fallback(unittest.TestCase):
    """A window manager that offers the full screen but never gives it: after
    its wait the program says so in one line and shows the window."""

    def test_window_and_one_line(self):
        with GIVE_UP:
            self.window_and_one_line()

    def window_and_one_line(self):
        x = Xvfb("1920x1080x24")
        self.addCleanup(x.stop)
        claim_ewmh_full_screen(x.display)
        r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--fullscreen"])
        self.addCleanup(r.stop)
        window = viewable_size(x, "1280x800")
        x.run("xdotool", "mousemove", "--window", window, "10", "10")
        read = lambda: scaled_picture(*grab(x, window), 0, 0, 4, 4)  # noqa: E731
        paused_frame(self, r, read, lambda: harness.press(x, "p"))
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), "ripples: the window manager gave no full screen; showing a window instead\n")


class Grant(unittest.TestCase):
    """The full screen counts as given only where the window manager lists
    _NET_WM_STATE_FULLSCREEN in the window's state, whatever size it gives
    the window; and the picture sits in the middle of the size the window
    has, also one given while the mode was set (tests/fake_wm.py)."""

    def start(self, policy, way=None):
        """The program under the fake window manager, reaching the server
        through `way` (a filter made from it) or directly."""
        x = Xvfb("1920x1080x24")
        self.addCleanup(x.stop)
        self.addCleanup(FakeWindowManager(x, policy).stop)
        through = x
        if way is not None:
            through = way(x)
            self.addCleanup(through.stop)
        r = Ripples(harness.BINARY, ANSWERS, x=through, args=["--fullscreen"])
        self.addCleanup(r.stop)
        return x, r, window_named_ripples(x)

    def test_stretched_without_the_state_is_no_full_screen(self):
        with GIVE_UP:
            x, r, window = self.start("no-state")
            sized(x, window, (1280, 800))
            x.run("xdotool", "mousemove", "--window", window, "10", "10")
            read = lambda: scaled_picture(*grab(x, window), 0, 0, 4, 4)  # noqa: E731
            paused_frame(self, r, read, lambda: harness.press(x, "p", window))
            ends_by_esc(self, x, r, window,
                        "ripples: the window manager gave no full screen; showing a window instead\n")

    def test_granted_while_mapped_and_centred_in_every_size_given(self):
        with GIVE_UP:
            self.centred_in_every_size_given(*self.start("at-map"))

    def test_centred_in_every_size_given_without_its_event(self):
        """The events of the window's sizes lost on the way, as another
        reader of the connection may take them: the picture still goes to
        the middle of the size the window has after each mode set."""
        with GIVE_UP:
            x, r, window = self.start("at-map", ConfigureNotifyFilter)
            self.centred_in_every_size_given(x, r, window)
            self.assertGreater(r.x.dropped(), 0, "the filter dropped no ConfigureNotify")

    def centred_in_every_size_given(self, x, r, window):
        # full screen; a window the size it last asked for as a full
        # screen (1600x1000), its 1280x800 picture in the middle; again.
        full = (1920, 1080, 160, 40, 5, 5)
        given_back = (1600, 1000, 160, 100, 4, 4)
        paused_in_every_size(self, r, x, window, (full, given_back, full, given_back))
        harness.press(x, "alt+Return", window)
        ends_by_esc(self, x, r, window)


class InSession:
    """A compositor run in a D-Bus session of its own (.proc), its command
    line starting with .command. Like an X server object."""

    def private_dirs(self):
        """Directories of its own: the runtime one, and the environment to
        start it in."""
        self.dir = tempfile.TemporaryDirectory()
        runtime = os.path.join(self.dir.name, "runtime")
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=self.dir.name, XDG_RUNTIME_DIR=runtime)
        return runtime, env

    def run(self, *args, **kw):
        return harness.run_command(list(args), env=self.env, capture_output=True, text=True, **kw)

    def stop(self):
        # dbus-run-session leaves its command running when it is ended: end
        # the compositor (which ends its Xwayland), and the session ends with it.
        for pid, line in children(self.proc.pid):
            if line is not None and line.startswith(self.command + b"\0"):
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        stop_process(self.proc)
        self.log.close()
        self.dir.cleanup()


class Mutter(InSession):
    """mutter (GNOME's compositor) headless with Xwayland, in a D-Bus session
    and a runtime directory of its own, with one or more outputs of a size."""

    command = b"mutter"

    def __init__(self, width=1920, height=1080, outputs=1):
        needs("mutter", "dbus-run-session", "Xwayland")
        runtime, env = self.private_dirs()
        log = os.path.join(self.dir.name, "mutter.log")
        self.log = open(log, "w")
        monitors = ["--virtual-monitor", "%dx%d" % (width, height)] * outputs
        self.proc = subprocess.Popen(["dbus-run-session", "--", "mutter", "--headless", "--wayland"] + monitors +
                                     ["--wayland-display=ripples-test-%d" % os.getpid()],
                                     env=env, stdout=self.log, stderr=subprocess.STDOUT)

        def started():
            m = logged(log, r"Using public X11 display (:\d+)")
            auth = [n for n in os.listdir(runtime) if n.startswith(".mutter-Xwaylandauth.")]
            return (m.group(1), os.path.join(runtime, auth[0])) if m and auth else None
        self.display, auth = xwayland_display(self, "mutter", started)
        self.env = dict(env, DISPLAY=self.display, XAUTHORITY=auth)
        window_manager_up(self, "mutter")


class Kwin(InSession):
    """kwin (KDE's compositor) on its virtual backend with Xwayland, in a D-Bus
    session and directories of its own. The installed kwin_wayland carries a
    file capability a container cannot grant; a copy without it runs. kwin
    names no display in its log: the script it starts writes it out."""

    def __init__(self, width=1920, height=1080):
        needs("kwin_wayland", "dbus-run-session", "Xwayland")
        _, env = self.private_dirs()
        binary = os.path.join(self.dir.name, "kwin_wayland")
        self.command = binary.encode()
        shutil.copy(shutil.which("kwin_wayland"), binary)  # without the capability
        said = os.path.join(self.dir.name, "display")
        script = os.path.join(self.dir.name, "started")
        with open(script, "w") as f:
            f.write('#!/bin/sh\necho "$DISPLAY" > %s.part && mv %s.part %s\n' % (said, said, said))
        os.chmod(script, 0o755)
        self.log = open(os.path.join(self.dir.name, "kwin.log"), "w")
        self.proc = subprocess.Popen(["dbus-run-session", "--", binary, "--virtual", "--xwayland",
                                      "--width", str(width), "--height", str(height),
                                      "--socket", "ripples-test-%d" % os.getpid(), "--no-lockscreen",
                                      "--no-global-shortcuts", script],
                                     env=env, stdout=self.log, stderr=subprocess.STDOUT)

        def started():
            if not os.path.exists(said):
                return None
            with open(said) as f:
                return f.read().strip() or None
        self.display = xwayland_display(self, "kwin", started)
        self.env = dict(env, DISPLAY=self.display)
        window_manager_up(self, "kwin")


COMPOSITORS = (("weston", Weston, (1024, 768)), ("sway", Sway, (1920, 1080)), ("mutter", Mutter, (1920, 1080)),
               ("kwin", Kwin, (1920, 1080)))


def compositor(test, server):
    """The compositor started, or the test skipped where it cannot start."""
    try:
        x = server()
    except unittest.SkipTest as e:
        test.skipTest(str(e))
    test.addCleanup(x.stop)
    return x


def sized(x, window, size):
    """The window once it has this size."""
    settled(lambda: grab(x, window), lambda got: got[1:] == size, 20, "the window is not %dx%d" % size)


class Compositors(unittest.TestCase):
    """weston, sway, mutter and kwin with Xwayland: by default the window,
    sized to the screen; with --fullscreen the full screen the window manager
    grants. Exact pictures, with P, Esc and Alt+Enter sent to the window."""

    def test_window_and_full_screen_with_the_keys(self):
        for (name, server, (w, h)), args in [(c, a) for c in COMPOSITORS for a in ([], ["--fullscreen"])]:
            with self.subTest(name, args=args), GIVE_UP:
                x = compositor(self, server)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=args)
                self.addCleanup(r.stop)
                window = window_named_ripples(x)
                if args:
                    kx = ky = min(w // 320, h // 200)
                    size = (w, h)
                else:
                    kx = ky = min(9 * w // 3200, 9 * h // 2000)
                    size = (320 * kx, 200 * ky)
                sized(x, window, size)
                left, top = centred(size[0], size[1], kx, ky)
                read = lambda: scaled_picture(*grab(x, window), left, top, kx, ky)  # noqa: E731
                paused_frame(self, r, read, lambda: harness.press(x, "p", window))
                ends_by_esc(self, x, r, window)
                r.stop()
                x.stop()

    def test_alt_enter_both_ways_keeps_the_paused_frame_in_the_middle(self):
        """Leaving the full screen, a window manager may report the size it
        gives back after the window has its own: the picture must still sit
        in the window's middle."""
        for name, server, (w, h) in COMPOSITORS:
            with self.subTest(name), GIVE_UP:
                x = compositor(self, server)
                k_full, k_window = min(w // 320, h // 200), min(9 * w // 3200, 9 * h // 2000)
                full = (w, h) + centred(w, h, k_full, k_full) + (k_full, k_full)
                window = (320 * k_window, 200 * k_window, 0, 0, k_window, k_window)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--fullscreen"])
                self.addCleanup(r.stop)
                shown = window_named_ripples(x)
                paused_in_every_size(self, r, x, shown, (full, window, full, window))
                harness.press(x, "alt+Return", shown)
                ends_by_esc(self, x, r, shown)
                r.stop()
                x.stop()


if __name__ == "__main__":
    unittest.main()
