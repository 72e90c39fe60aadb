"""The scaled picture on the monitor people look at: on one of several
monitors of an X screen (`xrandr --setmonitor`), the one holding the
pointer; on a screen whose resolution changes while it runs (Xorg's dummy
driver, `xrandr -s`), or whose monitor is taken away (`xrandr
--delmonitor`); on heads that only Xinerama lists (Xorg's dummy driver with
a screen a head); on screens up to 8K. Every grab is compared with the
independent model of the picture."""
import os
import re
import signal
import subprocess
import tempfile
import unittest

import harness
from harness import Ripples, StopAtTimeout, Xvfb
from test_desktops import Openbox, XorgDummy, ends_by_esc, needs
from model import frames_matching
from test_scaled import ANSWERS, WAVES, Mutter, Sway, centred, compositor, grab, modeline, paused_frame, \
    paused_in_every_size, scaled_picture, sized, viewable_size, window_named_ripples, xorg_config


def full_factor(w, h):
    return min(w // 320, h // 200)


def window_factor(w, h):
    return max(1, min(9 * w // 3200, 9 * h // 2000))


def set_monitors(x, monitors):
    """The X screen split into these monitors (w, h, x, y), the first one
    taking the screen's own output."""
    for i, (w, h, left, top) in enumerate(monitors):
        done = x.run("xrandr", "--setmonitor", "M%d" % i, "%d/300x%d/200+%d+%d" % (w, h, left, top),
                     "screen" if i == 0 else "none")
        assert done.returncode == 0, done.stderr
    listed = x.run("xrandr", "--listmonitors").stdout
    assert "Monitors: %d" % len(monitors) in listed, listed


def ended_cleanly(test, r, *started):
    """Esc ends the run with status 0 and nothing on stderr; then what the
    case started (None for what it did not) is stopped, the program first."""
    test.assertEqual(r.end(), 0)
    test.assertEqual(r.stderr(), "")
    for process in (r,) + started:
        if process is not None:
            process.stop()


def place(x, window):
    """A window's top-left corner on the root window, and its size."""
    info = x.run("xwininfo", "-id", window).stdout
    value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))  # noqa: E731
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))


def off_monitor(x, window, monitor):
    """What keeps the window from being wholly on the monitor, in the middle
    of it (but for a window manager's frame around it), or None."""
    w, h, left, top = monitor
    wx, wy, ww, wh = place(x, window)
    if not (left <= wx and wx + ww <= left + w and top <= wy and wy + wh <= top + h):
        return "window %dx%d+%d+%d is not wholly on monitor %dx%d+%d+%d" % (ww, wh, wx, wy, w, h, left, top)
    if abs((wx - left) - (left + w - wx - ww)) > 60:
        return "window %dx%d+%d+%d is not in the middle of monitor %dx%d+%d+%d" % (ww, wh, wx, wy, w, h, left, top)
    return None


def on_monitor(test, x, window, monitor, settle=0):
    """The window wholly on the monitor, in the middle of it, at once or
    within `settle` seconds (a window manager that shows it elsewhere first,
    as kwin does after a full screen, and the program moves it)."""
    if settle:
        try:
            harness.wait_until(lambda: off_monitor(x, window, monitor) is None, settle, "")
        except harness.TimedOut:
            pass
    test.assertIsNone(off_monitor(x, window, monitor))


def monitor_part(shot, width, monitor):
    """The part of a root window's grab that a monitor shows, as rows of RGB
    bytes, with its width and height."""
    w, h, left, top = monitor
    if (left, top, w) == (0, 0, width) and len(shot) == w * h * 3:
        return shot, w, h  # the whole screen: no copy of up to 100 MB
    rows = [shot[(top + y) * width * 3 + left * 3:][:w * 3] for y in range(h)]
    return b"".join(rows), w, h


def full_screen_read(x, monitor):
    """The monitor's picture: the full screen's in its middle, black around
    it. Only the monitor is judged: it is what the full screen covers, and
    memory no monitor shows is nobody's to paint (a window manager leaves
    whatever it held)."""
    w, h, _, _ = monitor
    k = full_factor(w, h)
    dx, dy = centred(w, h, k, k)

    def read():
        shot, width, height = grab(x)
        assert monitor[2] + w <= width and monitor[3] + h <= height, "the monitor is not on the screen"
        return scaled_picture(*monitor_part(shot, width, monitor), dx, dy, k, k)
    return read


def named_window_of_size(x, size):
    """Allegro's managed window (named ripples), once it is viewable at this
    size: not another window of that size, such as a window manager's frame
    for a moment."""
    def found():
        tree = x.run("xwininfo", "-root", "-tree").stdout
        m = re.search(r'^\s*(0x[0-9a-f]+) "ripples": .*?\s%s[+-]' % size, tree, re.M)
        return m.group(1) if m and "IsViewable" in x.run("xwininfo", "-id", m.group(1)).stdout else None
    try:
        return harness.wait_until(found, 20, "no viewable %s window named ripples" % size)
    except harness.TimedOut as e:
        tree = x.run("xwininfo", "-root", "-tree").stdout
        named = [line.strip() for line in tree.splitlines() if '"ripples"' in line]
        raise harness.TimedOut("%s (windows named ripples: %s)" % (e, named or "none")) from None


def window_read(x, monitor):
    """The window's size on the monitor, and how its picture is read."""
    k = window_factor(monitor[0], monitor[1])
    size = "%dx%d" % (320 * k, 200 * k)
    window = named_window_of_size(x, size)
    return window, lambda: scaled_picture(*grab(x, window), 0, 0, k, k)


def on_the_pointers_monitor(test, x, monitor, args=(), settle=0):
    """The pointer in the monitor's middle as the program starts (full
    screen, or a window with --window): the picture on that monitor, at its
    factor, in its middle, paused on a frame of the model; Alt+Enter gives
    the other presentation there and Alt+Enter again the first, with the
    same frame. Returns the program, still running. `settle`: as for
    on_monitor."""
    w, h, left, top = monitor
    x.run("xdotool", "mousemove", str(left + w // 2), str(top + h // 2))
    r = Ripples(harness.BINARY, ANSWERS, x=x, args=list(args))
    test.addCleanup(r.stop)

    def in_window():
        window, read = window_read(x, monitor)
        on_monitor(test, x, window, monitor, settle)
        x.run("xdotool", "mousemove", "--window", window, "10", "10")  # still on the monitor
        return read
    full = full_screen_read(x, monitor)
    ways = [("full screen", lambda: full), ("window", in_window)]
    if "--window" in args:
        ways.reverse()
    shown = paused_frame(test, r, ways[0][1](), lambda: harness.press(x, "p"))
    for name, read in (ways[1], ways[0]):
        harness.press(x, "alt+Return")
        harness.shown_again(read(), shown, "the %s after Alt+Enter shows another frame" % name)
    return r


def xinerama_config(heads):
    """Xorg on the dummy driver with one screen a head (w, h, x, y), each of
    exactly its mode, joined by Xinerama: such a server has no RandR at all,
    and Xinerama lists the heads."""
    sections, layout = [], []
    for i, (w, h, left, top) in enumerate(heads):
        sections.append("""\
Section "Device"
    Identifier "dummy%(i)d"
    Driver "dummy"
    VideoRam 256000
    DacSpeed 1000
EndSection
Section "Monitor"
    Identifier "monitor%(i)d"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    %(mode)s
EndSection
Section "Screen"
    Identifier "screen%(i)d"
    Device "dummy%(i)d"
    Monitor "monitor%(i)d"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "%(w)dx%(h)d"
    EndSubSection
EndSection
""" % dict(i=i, w=w, h=h, mode=modeline(w, h)))
        layout.append('    Screen %d "screen%d" %d %d' % (i, i, left, top))
    return "".join(sections) + """\
Section "ServerLayout"
    Identifier "layout"
%s
    Option "Xinerama" "true"
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
EndSection
""" % "\n".join(layout)


SIDE_BY_SIDE = [(1920, 1080, 0, 0), (1920, 1080, 1920, 0)]
BIG_THEN_SMALL = [(2560, 1440, 0, 0), (1920, 1080, 2560, 0)]
SMALL_THEN_BIG = [(1920, 1080, 0, 0), (2560, 1440, 1920, 0)]
STACKED = [(1920, 1080, 0, 0), (1920, 1080, 0, 1080)]
LAYOUTS = (("two equal side by side", "3840x1080", SIDE_BY_SIDE),
           ("2560x1440 then 1920x1080", "4480x1440", BIG_THEN_SMALL),
           ("1920x1080 then 2560x1440", "4480x1440", SMALL_THEN_BIG),
           ("stacked", "1920x2160", STACKED))


class Monitors(unittest.TestCase):
    """Several monitors on one X screen, with no window manager and under
    openbox: the full screen on the monitor holding the pointer, at that
    monitor's factor, in its middle, black elsewhere; Alt+Enter gives the
    window on the same monitor and back, with the same paused frame."""

    def test_the_monitor_holding_the_pointer(self):
        guard = StopAtTimeout()
        cases = [(wm, name, screen, monitors, on) for wm in (None, Openbox) for name, screen, monitors in LAYOUTS
                 for on in range(len(monitors))]
        for wm, name, screen, monitors, on in cases:
            with self.subTest(name, wm=wm.__name__ if wm else "none", pointer_on=on), guard:
                x = Xvfb(screen + "x24")
                self.addCleanup(x.stop)
                set_monitors(x, monitors)
                if wm:
                    manager = wm(x)
                    self.addCleanup(manager.stop)
                r = on_the_pointers_monitor(self, x, monitors[on])
                ended_cleanly(self, r, manager if wm else None, x)

    def test_a_window_moved_goes_full_screen_where_it_is(self):
        """--window on the left monitor, moved by the user to the right one:
        Alt+Enter gives the full screen on the right one."""
        guard = StopAtTimeout()
        for wm in (None, Openbox):
            with self.subTest(wm=wm.__name__ if wm else "none"), guard:
                x = Xvfb("4480x1440x24")
                self.addCleanup(x.stop)
                monitors = SMALL_THEN_BIG
                set_monitors(x, monitors)
                if wm:
                    manager = wm(x)
                    self.addCleanup(manager.stop)
                x.run("xdotool", "mousemove", "900", "500")
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--window"])
                self.addCleanup(r.stop)
                window, _ = window_read(x, monitors[0])
                x.run("xdotool", "windowmove", window, "2400", "200")
                harness.wait_until(lambda: place(x, window)[0] >= 1920, 10, "the window was not moved")
                x.run("xdotool", "mousemove", "--window", window, "10", "10")
                harness.press(x, "alt+Return")
                shown = harness.drawn(full_screen_read(x, monitors[1]))
                self.assertTrue(frames_matching(WAVES, shown, r.frame_bound()), "the picture is no frame")
                ended_cleanly(self, r, manager if wm else None, x)

    def test_a_monitor_taken_away_moves_the_picture(self):
        """The picture on the right-hand monitor, which is deleted: it moves
        to the one left, refitted, with the same paused frame."""
        guard = StopAtTimeout()
        for args in ([], ["--window"]):
            with self.subTest(args=args), guard:
                x = Xvfb("4480x1440x24")
                self.addCleanup(x.stop)
                monitors = SMALL_THEN_BIG
                set_monitors(x, monitors)
                x.run("xdotool", "mousemove", "3000", "700")
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=args)
                self.addCleanup(r.stop)
                reads = []
                for monitor in (monitors[1], monitors[0]):
                    if args:
                        window, read = window_read(x, monitor)
                        on_monitor(self, x, window, monitor)
                        x.run("xdotool", "mousemove", "--window", window, "10", "10")
                    else:
                        read = full_screen_read(x, monitor)
                    reads.append(read)
                    if len(reads) == 1:
                        shown = paused_frame(self, r, read, lambda: harness.press(x, "p"))
                        self.assertEqual(x.run("xrandr", "--delmonitor", "M1").returncode, 0)
                    else:
                        harness.shown_again(read, shown, "not the paused frame on the monitor left", timeout=5)
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")
                r.stop()
                x.stop()


class X11Desktop:
    """A desktop's X window manager (mutter --x11, kwin_x11) on X server x,
    in a D-Bus session and directories of its own, in a process group of
    its own, which stop ends; up once it names itself on the root window."""

    def __init__(self, x, command):
        needs(command[0], "dbus-run-session")
        self.dir = tempfile.TemporaryDirectory()
        runtime = os.path.join(self.dir.name, "runtime")
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in x.env.items() if not k.startswith(("DBUS_", "XDG_", "WAYLAND_"))}
        env.update(HOME=self.dir.name, XDG_RUNTIME_DIR=runtime)
        self.log = open(os.path.join(self.dir.name, "log"), "w")
        self.proc = subprocess.Popen(["dbus-run-session", "--"] + command, env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT, process_group=0)

        def named():
            if self.proc.poll() is not None:
                raise AssertionError("%s ended at its start (status %d)" % (command[0], self.proc.returncode))
            check = re.search(r"window id # (0x[0-9a-f]+)", x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout)
            return check and "_NET_WM_NAME" in x.run("xprop", "-id", check.group(1), "_NET_WM_NAME").stdout
        try:
            harness.wait_until(named, 30, "%s did not take over the screen" % command[0])
        except BaseException:
            self.stop()
            raise

    def stop(self):
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.proc.pid, sig)
            except ProcessLookupError:
                break
            try:
                self.proc.wait(timeout=10)
                break
            except subprocess.TimeoutExpired:
                pass
        self.log.close()
        self.dir.cleanup()


def mutter_x11(x):
    return X11Desktop(x, ["mutter", "--x11", "--replace"])


def kwin_x11(x):
    return X11Desktop(x, ["kwin_x11", "--replace"])


class DesktopsOnMonitors(unittest.TestCase):
    """mutter and kwin on X11 hold a full screen over the whole X screen
    where monitors are only listed (xrandr --setmonitor): the picture still
    on the monitor holding the pointer, at its factor, in its middle; the
    window too, full screen and --window first, both ways by Alt+Enter."""

    def test_the_monitor_holding_the_pointer(self):
        guard = StopAtTimeout()
        cases = [(wm, name, screen, monitors, on, args) for wm in (mutter_x11, kwin_x11)
                 for name, screen, monitors in LAYOUTS for on in range(len(monitors))
                 for args in ([], ["--window"])]
        for wm, name, screen, monitors, on, args in cases:
            with self.subTest(name, wm=wm.__name__, pointer_on=on, args=args), guard:
                # With RENDER whatever the path: these compositing managers
                # draw nothing on a server without it, which no desktop is.
                x = Xvfb(screen + "x24", render=True)
                self.addCleanup(x.stop)
                set_monitors(x, monitors)
                manager = wm(x)
                self.addCleanup(manager.stop)
                r = on_the_pointers_monitor(self, x, monitors[on], args, settle=2)
                ended_cleanly(self, r, manager, x)


def openbox_killed(test, x, manager):
    os.kill(manager.proc.pid, signal.SIGKILL)
    manager.proc.wait(timeout=10)


def openbox_ended(test, x, manager):
    """openbox's own end, which gives each window back its size of before
    (the full screen's window 1600x1000, at the screen's corner)."""
    os.kill(manager.proc.pid, signal.SIGTERM)
    manager.proc.wait(timeout=10)


def openbox_replaced(test, x, manager):
    test.addCleanup(mutter_x11(x).stop)
    manager.proc.wait(timeout=10)


class WindowManagerGone(unittest.TestCase):
    """openbox killed, ended or replaced (by mutter) while the picture is
    paused, full screen or a window, on either of two monitors: the same
    frame in the middle of the same monitor again, and the keys still
    reach the program."""

    def test_the_picture_centred_again(self):
        guard = StopAtTimeout()
        monitors = SMALL_THEN_BIG
        # Not yet openbox replaced by mutter under --window: there, now and
        # then, ImageMagick's import (which grabs the server) waits 60 s for
        # the window while mutter takes over; the cause is not found yet.
        cases = [(change, args, on) for change in (openbox_killed, openbox_ended, openbox_replaced)
                 for args in ([], ["--window"]) for on in range(len(monitors))
                 if not (change is openbox_replaced and args)]
        for change, args, on in cases:
            with self.subTest(change.__name__, args=args, pointer_on=on), guard:
                x = Xvfb("4480x1440x24", render=True)  # mutter takes over: as above
                self.addCleanup(x.stop)
                set_monitors(x, monitors)
                manager = Openbox(x)
                self.addCleanup(manager.stop)
                w, h, left, top = monitors[on]
                x.run("xdotool", "mousemove", str(left + w // 2), str(top + h // 2))
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=args)
                self.addCleanup(r.stop)

                def read():
                    if not args:
                        return full_screen_read(x, monitors[on])
                    window, window_picture = window_read(x, monitors[on])
                    on_monitor(self, x, window, monitors[on], settle=2)
                    return window_picture
                shown = paused_frame(self, r, read(), lambda: harness.press(x, "p"))
                change(self, x, manager)
                harness.shown_again(read(), shown, "not the paused frame in the monitor's middle", timeout=10)
                ended_cleanly(self, r, x)


class KeyboardWithoutWindowManager(unittest.TestCase):
    """No window manager, two monitors: the keys typed reach the program
    after each Alt+Enter, wherever the switch left the pointer (the keys
    go to the focus, which without a window manager follows the pointer)."""

    def test_keys_reach_the_program_after_every_switch(self):
        guard = StopAtTimeout()
        cases = [(name, screen, monitors, on) for name, screen, monitors in LAYOUTS for on in range(len(monitors))]
        for name, screen, monitors, on in cases:
            with self.subTest(name, pointer_on=on), guard:
                x = Xvfb(screen + "x24")
                self.addCleanup(x.stop)
                set_monitors(x, monitors)
                w, h, left, top = monitors[on]
                x.run("xdotool", "mousemove", str(left + w // 2), str(top + h // 2))
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=[])
                self.addCleanup(r.stop)
                full = full_screen_read(x, monitors[on])
                shown = paused_frame(self, r, full, lambda: harness.press(x, "p"))
                for read in (lambda: window_read(x, monitors[on])[1], lambda: full):
                    harness.press(x, "alt+Return")
                    harness.shown_again(read(), shown, "Alt+Enter did not reach the program")
                ended_cleanly(self, r, x)


# Two heads of different factors, neither at the root's corner: 1920x1080
# lower down on the left, 2560x1440 on the right.
XINERAMA_HEADS = [(1920, 1080, 0, 360), (2560, 1440, 1920, 0)]


class XineramaOnly(unittest.TestCase):
    """Heads that only Xinerama lists, RandR being absent: the monitor
    holding the pointer as the program starts, full screen or --window, with
    no window manager and under openbox, as for RandR's monitors."""

    def test_the_head_holding_the_pointer(self):
        guard = StopAtTimeout()
        cases = [(wm, args, on) for wm in (None, Openbox) for args in ([], ["--window"])
                 for on in range(len(XINERAMA_HEADS))]
        for wm, args, on in cases:
            with self.subTest(wm=wm.__name__ if wm else "none", args=args, pointer_on=on), guard:
                x = XorgDummy(xinerama_config(XINERAMA_HEADS))
                self.addCleanup(x.stop)
                said = x.run("xrandr", "--listmonitors")
                self.assertIn("RandR extension missing", said.stderr, "the server has RandR")
                heads = x.run("xdpyinfo", "-ext", "XINERAMA").stdout
                listed = re.findall(r"head #\d+: (\d+)x(\d+) @ (\d+),(\d+)", heads)
                self.assertEqual([tuple(map(int, head)) for head in listed], XINERAMA_HEADS, heads)
                manager = wm(x) if wm else None
                if manager:
                    self.addCleanup(manager.stop)
                r = on_the_pointers_monitor(self, x, XINERAMA_HEADS[on], args)
                ended_cleanly(self, r, manager, x)


class TwoOutputs(unittest.TestCase):
    """mutter and sway with two outputs side by side grant the full screen on
    one of them: taken as such at once (no wait for a window over both, no
    window instead), both ways by Alt+Enter, with the same paused frame."""

    def test_full_screen_on_one_output(self):
        x = compositor(self, lambda: Mutter(1920, 1080, outputs=2))
        r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--fullscreen"])
        self.addCleanup(r.stop)
        shown = window_named_ripples(x)
        k_full, k_window = full_factor(1920, 1080), window_factor(1920, 1080)
        full = (1920, 1080) + centred(1920, 1080, k_full, k_full) + (k_full, k_full)
        window = (320 * k_window, 200 * k_window, 0, 0, k_window, k_window)
        paused_in_every_size(self, r, x, shown, (full, window, full))
        self.assertEqual(r.stderr(), "", "the full screen was not taken as granted")
        ends_by_esc(self, x, r, shown)

    def test_sway_full_screen_on_its_focused_output(self):
        """sway puts a new window on its focused output, wherever Xwayland's
        pointer is (in the middle of the whole screen, on the first output):
        the full screen granted there is drawn into at once, at that
        output's factor; Alt+Enter gives the window on it and back."""
        guard = StopAtTimeout()
        for focused in (1, 2):
            with self.subTest(focused_output=focused), guard:
                x = compositor(self, lambda: Sway(outputs=BIG_THEN_SMALL))
                x.focus_output(focused)
                pointer = re.search(r"x:(\d+)", x.run("xdotool", "getmouselocation").stdout)
                self.assertLess(int(pointer.group(1)), BIG_THEN_SMALL[0][0], "Xwayland's pointer is not on output 1")
                output = BIG_THEN_SMALL[focused - 1]
                w, h, left, top = output
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--fullscreen"])
                self.addCleanup(r.stop)
                shown = window_named_ripples(x)
                k_full, k_window = full_factor(w, h), window_factor(w, h)
                full = (w, h) + centred(w, h, k_full, k_full) + (k_full, k_full)
                window = (320 * k_window, 200 * k_window, 0, 0, k_window, k_window)
                paused = None
                for size in (full, window, full):
                    if paused is not None:
                        harness.press(x, "alt+Return", shown)
                    sized(x, shown, size[:2])
                    if size is full:
                        self.assertEqual(place(x, shown), (left, top, w, h), "the full screen is not on the output")
                    else:
                        on_monitor(self, x, shown, output)
                    read = lambda: scaled_picture(*grab(x, shown), *size[2:])  # noqa: E731
                    if paused is None:
                        paused = paused_frame(self, r, read, lambda: harness.press(x, "p", shown))
                    else:
                        harness.shown_again(read, paused, "not the paused frame at %dx%d" % size[:2])
                self.assertEqual(r.stderr(), "", "the full screen was not taken as granted")
                ends_by_esc(self, x, r, shown)
                r.stop()
                x.stop()


class ResolutionChange(unittest.TestCase):
    """Xorg's dummy driver switched by xrandr while the picture is paused,
    smaller and back: the picture fitted again to the new screen, centred,
    exact, the same frame, with no window manager and under openbox."""

    def test_refitted_both_ways(self):
        guard = StopAtTimeout()
        sizes = [(1920, 1080), (1280, 1024), (1920, 1080)]
        for wm in (None, Openbox):
            for args in ([], ["--window"]):
                with self.subTest(wm=wm.__name__ if wm else "none", args=args), guard:
                    x = XorgDummy(xorg_config([(1920, 1080), (1280, 1024)]))
                    self.addCleanup(x.stop)
                    if wm:
                        manager = wm(x)
                        self.addCleanup(manager.stop)
                    r = Ripples(harness.BINARY, ANSWERS, x=x, args=args)
                    self.addCleanup(r.stop)
                    shown = None
                    for w, h in sizes:
                        if shown is not None:
                            done = x.run("xrandr", "-s", "%dx%d" % (w, h))
                            self.assertEqual(done.returncode, 0, done.stderr)
                        if args:
                            window, read = window_read(x, (w, h, 0, 0))
                            on_monitor(self, x, window, (w, h, 0, 0))
                            x.run("xdotool", "mousemove", "--window", window, "10", "10")
                        else:
                            read = full_screen_read(x, (w, h, 0, 0))
                            if not wm:  # Allegro's black cover, from Xlib's idea of the screen's size
                                viewable_size(x, "%dx%d" % (w, h))
                        if shown is None:
                            shown = paused_frame(self, r, read, lambda: harness.press(x, "p"))
                        else:
                            harness.shown_again(read, shown, "not the paused frame at %dx%d" % (w, h), timeout=5)
                    ended_cleanly(self, r, manager if wm else None, x)


class LargeScreens(unittest.TestCase):
    """Screens up to 8K, beyond the largest --scale: exact at the factor that
    fits, full screen and window, at each factor's edge and just short of
    it (one column fewer gives the factor below)."""

    def test_up_to_8k(self):
        guard = StopAtTimeout()
        cases = [("7680x4320", [], 21), ("7680x4320", ["--window"], 19)]
        for k in (16, 17, 21):
            cases += [("%dx%d" % (320 * k, 200 * k), [], k), ("%dx%d" % (320 * k - 1, 200 * k), [], k - 1)]
        for screen, args, k in cases:
            with self.subTest(screen=screen, args=args), guard:
                w, h = map(int, screen.split("x"))
                self.assertEqual(k, (window_factor if args else full_factor)(w, h))
                x = Xvfb(screen + "x24")
                self.addCleanup(x.stop)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=args)
                self.addCleanup(r.stop)
                if args:
                    window, read = window_read(x, (w, h, 0, 0))
                    x.run("xdotool", "mousemove", "--window", window, "10", "10")
                else:
                    read = full_screen_read(x, (w, h, 0, 0))
                paused_frame(self, r, read, lambda: harness.press(x, "p"))
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")
                r.stop()
                x.stop()


class EdgeCases(unittest.TestCase):
    """What cannot be shown as asked: 4:3 pixels where no whole-number blocks
    come nearer 4:3 than square ones (said in one line, square blocks shown);
    a --scale larger than the monitor (the picture's middle in the monitor's
    middle, with no window manager and under openbox)."""

    def test_square_blocks_said_once(self):
        x = Xvfb("1366x768x24")
        self.addCleanup(x.stop)
        r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--aspect", "4:3"])
        self.addCleanup(r.stop)
        paused_frame(self, r, full_screen_read(x, (1366, 768, 0, 0)), lambda: harness.press(x, "p"))
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), "ripples: no whole-number blocks here come nearer 4:3 than square ones; "
                                     "showing square pixels\n")

    def test_a_window_the_size_of_the_screen_stays_on_it(self):
        """A 320x200 screen under openbox: the window of factor 1 has no room
        for a frame, so it has none, and all of it is on the screen."""
        x = Xvfb("320x200x24")
        self.addCleanup(x.stop)
        manager = Openbox(x)
        self.addCleanup(manager.stop)
        r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--window"])
        self.addCleanup(r.stop)
        window, _ = window_read(x, (320, 200, 0, 0))
        x.run("xdotool", "mousemove", "--window", window, "10", "10")
        paused_frame(self, r, lambda: scaled_picture(*grab(x), 0, 0, 1, 1), lambda: harness.press(x, "p"))
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), "")

    def test_too_large_a_scale_shows_the_middle(self):
        guard = StopAtTimeout()
        for wm in (None, Openbox):
            for args in ([], ["--window"]):
                with self.subTest(wm=wm.__name__ if wm else "none", args=args), guard:
                    x = Xvfb("1920x1080x24")
                    self.addCleanup(x.stop)
                    if wm:
                        manager = wm(x)
                        self.addCleanup(manager.stop)
                    r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--scale", "16"] + args)
                    self.addCleanup(r.stop)
                    viewable_size(x, "5120x3200")

                    def middle():
                        """The picture's own window (inside the managed one, or
                        Allegro's full-screen one) with its middle in the
                        screen's, but for a title bar."""
                        tree = x.run("xwininfo", "-root", "-tree").stdout
                        at = re.findall(r"5120x3200\S*\s+\+(-?\d+)\+(-?\d+)", tree)
                        return any(abs(int(wx) + 2560 - 960) <= 1 and 0 <= int(wy) + 1600 - 540 <= 22 for wx, wy in at)
                    harness.wait_until(middle, 10, "the picture's middle is not in the screen's middle")
                    ended_cleanly(self, r, manager if wm else None, x)


if __name__ == "__main__":
    unittest.main()
