"""The program on the desktops people have: a Wayland compositor running it
through Xwayland, a real window manager, a real Xorg screen whose mode the
full screen switches, another program destroying its window, a container's
own IPC namespace, and answers typed ahead in a terminal. Each test starts the real components itself, in a private
directory, and stops only what it started."""
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness
from grab_keyboard import keyboard_free
from harness import Ripples, StopAtTimeout, Xvfb, read_display_number, ripples_in_terminal, run_command, stop_process, \
    viewable_window, wait_until
from model import Wave, frames_matching
from test_robustness import ENDING_SIGNALS, OTHER_ENDING_SIGNALS, signal_name

WAVES = [Wave(50, 5, 2, 160, 100), Wave(30, 7, -3, 60, 150)]
ANSWERS = "%d\n" % len(WAVES) + "".join(w.answers() for w in WAVES)
PLAIN_WINDOW = "[graphics]\ngfx_card = XWIN\n"
MOST_FRAMES_PER_SECOND = 75


def needs(*programs):
    """Skip, saying which, when a component is not installed."""
    missing = [p for p in programs if shutil.which(p) is None]
    if missing:
        raise unittest.SkipTest("not installed: " + ", ".join(missing))


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def children(pid):
    """(pid, command line) of each child of a process."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [(int(c), command_line(int(c))) for c in f.read().split()]
    except FileNotFoundError:
        return []


class Weston:
    """weston on its headless backend with Xwayland, in a runtime directory
    of its own (mode 0700) and on a socket name of its own. Like an X
    server object of the harness: .display, .env, .run."""

    def __init__(self):
        needs("weston", "Xwayland")
        self.dir = tempfile.TemporaryDirectory()
        runtime = os.path.join(self.dir.name, "runtime")
        os.mkdir(runtime, 0o700)
        log = os.path.join(self.dir.name, "weston.log")
        socket = "ripples-test-%d" % os.getpid()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["XDG_RUNTIME_DIR"] = runtime
        self.proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=1024", "--height=768",
             "--xwayland", "--socket=" + socket, "--idle-time=0", "--no-config", "--log=" + log],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.helpers = []

        def log_text():
            if not os.path.exists(log):
                return ""
            with open(log, errors="replace") as f:
                return f.read()

        def listening():
            if self.proc.poll() is not None:
                return "ended"
            m = re.search(r"xserver listening on display (:\d+)", log_text())
            return m.group(1) if m else None
        try:
            found = wait_until(listening, 30, "weston started no X server")
        except AssertionError:
            found = "silent"
        if found in ("ended", "silent"):
            tail = log_text()[-300:]
            self.stop()
            raise unittest.SkipTest("weston with Xwayland cannot start here (%s): %s" % (found, tail))
        self.display = found
        self.env = dict(env, DISPLAY=self.display, WAYLAND_DISPLAY=socket)
        # Xwayland starts on the first X connection; its window manager after it.
        wait_until(lambda: self.run("xdpyinfo").returncode == 0, 30, "Xwayland takes no clients")
        self.helpers = children(self.proc.pid)  # Xwayland and weston's own clients
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root").stdout, 30,
                   "weston's X window manager did not come up")

    def run(self, *args, **kw):
        return run_command(list(args), env=self.env, capture_output=True, text=True, **kw)

    def stop(self):
        stop_process(self.proc)
        for pid, line in self.helpers:  # only those weston left behind, still the same process
            if line is not None and command_line(pid) == line:
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        self.dir.cleanup()


class Openbox:
    """openbox managing an Xvfb of its own, with a HOME of its own."""

    def __init__(self, x):
        needs("openbox")
        self.home = tempfile.TemporaryDirectory()
        env = dict(x.env, HOME=self.home.name, XDG_CONFIG_HOME=os.path.join(self.home.name, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home.name, ".cache"))
        # openbox names itself on the root window early in its start, before
        # it handles map requests; its start-up command runs once it does.
        ready = os.path.join(self.home.name, "ready")
        self.proc = subprocess.Popen(["openbox", "--startup", "touch " + shlex.quote(ready)], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def managing():
            if self.proc.poll() is not None:
                raise unittest.SkipTest("openbox cannot start here (status %d)" % self.proc.returncode)
            return os.path.exists(ready)
        wait_until(managing, 20, "openbox did not take over the screen")

    def stop(self):
        stop_process(self.proc)
        self.home.cleanup()


# A screen of 1024x768 that the full-screen driver can switch to a mode
# near 320x200, as on a real desktop.
XORG_DUMMY_CONFIG = """\
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 16384
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600" "640x480" "640x350"
    EndSubSection
EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
EndSection
"""


class XorgDummy:
    """A real Xorg server on its dummy video driver, with its configuration
    and log in a directory of its own; it shares the console rather than
    taking a terminal of its own. Like an X server object of the harness."""

    def __init__(self, config=XORG_DUMMY_CONFIG):
        needs("Xorg", "xvidtune")
        if not os.path.exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"):
            raise unittest.SkipTest("Xorg's dummy video driver is not installed")
        self.dir = tempfile.TemporaryDirectory()
        config_file = os.path.join(self.dir.name, "xorg.conf")
        with open(config_file, "w") as f:
            f.write(config)
        os.mkdir(os.path.join(self.dir.name, "conf.d"))
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xorg", "-config", config_file, "-configdir", os.path.join(self.dir.name, "conf.d"),
             "-logfile", os.path.join(self.dir.name, "Xorg.log"), "-displayfd", str(w),
             "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        try:
            number = read_display_number(r, "Xorg", timeout=20)
        except harness.TimedOut:
            stop_process(self.proc)
            self.dir.cleanup()
            raise
        if not number:
            self.proc.wait(timeout=10)
            self.dir.cleanup()
            raise unittest.SkipTest("Xorg cannot start here (status %s)" % self.proc.returncode)
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        wait_until(lambda: self.run("xdpyinfo").returncode == 0, 20, "Xorg takes no clients")

    def run(self, *args, **kw):
        return run_command(list(args), env=self.env, capture_output=True, text=True, **kw)

    def mode(self):
        """The name of the video mode the screen shows now."""
        return self.run("xvidtune", "-show").stdout.split('"')[1]

    def stop(self):
        stop_process(self.proc)
        self.dir.cleanup()


def ends_by_esc(test, x, r, window, said=""):
    """Esc sent to the window, again until the run ends, ends it with status
    0, having said only `said`. A press refused because the window has gone
    with the program is no fault if the program ends."""
    def ended():
        try:
            harness.press(x, "Escape", window)
        except AssertionError:
            r.wait(timeout=5)
        return r.proc.poll() is not None
    wait_until(ended, 20, "Esc sent to the window did not end ripples", every=0.2)
    test.assertEqual(r.wait(timeout=5), 0)
    test.assertEqual(r.stderr(), said)


def client_windows(x):
    """The windows the window manager lists as its clients."""
    out = x.run("xprop", "-root", "_NET_CLIENT_LIST").stdout
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def override_redirect(x, window):
    info = x.run("xwininfo", "-id", window).stdout
    return re.search(r"Override Redirect State: (\w+)", info).group(1) == "yes"


def managed(x, window):
    return "window state: Normal" in x.run("xprop", "-id", window, "WM_STATE").stdout


def top_level(x, window):
    """The ancestor of a window that is a child of the root window."""
    while True:
        info = x.run("xwininfo", "-children", "-id", window).stdout
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)(.*)", info)
        if "the root window" in parent.group(2):
            return window
        window = parent.group(1)


def managed_window(x):
    """The viewable 320x200 window that carries WM_STATE: the one the window
    manager took under its care (its frames hold other 320x200 windows)."""
    def found():
        tree = x.run("xwininfo", "-root", "-tree").stdout
        for m in re.finditer(r"^\s*(0x[0-9a-f]+) .*?\s320x200[+-]", tree, re.M):
            if managed(x, m.group(1)):
                return m.group(1)
        return None
    return wait_until(found, 10, "no managed 320x200 window appeared", every=0.05)


def one_line(text):
    return text.count("\n") == 1 and text.endswith("\n")


def expect_paused_frame(test, r, started):
    """Once its window shows a picture, P; the picture that then stands
    still must be an exact frame of the waves."""
    r.wait_for_window()
    r.drawn_grey()
    r.press("p")
    shown = r.still_grey(what="the picture never stood still after P")
    bound = int((time.monotonic() - started) * MOST_FRAMES_PER_SECOND) + 10
    test.assertTrue(frames_matching(WAVES, shown, bound), "the paused picture is no frame of these waves")


class Wayland(unittest.TestCase):
    """weston with Xwayland, as most current Linux desktops run X programs.
    The window is found without moving the pointer: the headless
    compositor has no pointer, and Xwayland 22 ends on a warp of it."""

    def test_opens_a_managed_window_that_gets_its_keys(self):
        w = Weston()
        self.addCleanup(w.stop)
        started = time.monotonic()
        r = Ripples(harness.BINARY, ANSWERS, x=w)
        self.addCleanup(r.stop)
        window = managed_window(w)
        self.assertFalse(override_redirect(w, top_level(w, window)),
                         "a full-screen override-redirect window: the compositor scales it")
        r.window = window
        r.drawn_grey()
        harness.press(w, "p", window)
        shown = r.still_grey(what="the picture never stood still after P")
        bound = int((time.monotonic() - started) * MOST_FRAMES_PER_SECOND) + 10
        self.assertTrue(frames_matching(WAVES, shown, bound), "the paused picture is no frame of these waves")
        harness.press(w, "p", window)
        wait_until(lambda: r.grey() != shown, 5, "P did not resume the rings", every=0)
        ends_by_esc(self, w, r, window)



UNKNOWN_DRIVER = "ripples: the Allegro configuration names an unknown graphics driver 'XWNI' (gfx_card); ignored\n"


# Three entries Allegro would take a driver from, none it knows: one line.
THREE_TYPOS = "[graphics]\ngfx_card = XWNI\ngfx_cardw = XWFZ\ngfx_card_320x200x8 = QQQQ\n"


class DriverChoice(unittest.TestCase):
    """The plain window only under Xwayland and only while no configuration
    names a driver Allegro has; the full screen's window is
    override-redirect. A name Allegro does not know is said, and ignored."""

    def test_configuration_wins_and_bare_x_keeps_the_full_screen(self):
        typo = "[graphics]\ngfx_card = XWNI\n"
        cases = (("Xwayland, gfx_card = XWFS", Weston, "[graphics]\ngfx_card = XWFS\n", True, ""),
                 ("Xwayland, gfx_card = XWNI", Weston, typo, False, UNKNOWN_DRIVER),
                 ("Xvfb, no configuration", Xvfb, None, True, ""),
                 ("Xvfb, gfx_card = XWIN", Xvfb, PLAIN_WINDOW, False, ""),
                 ("Xvfb, gfx_card = XWNI", Xvfb, typo, True, UNKNOWN_DRIVER),
                 ("Xvfb, three unknown names", Xvfb, THREE_TYPOS, True, UNKNOWN_DRIVER))
        guard = StopAtTimeout()
        for name, server, config, full_screen, said in cases:
            with self.subTest(name), guard:
                x = server()
                self.addCleanup(x.stop)
                r = Ripples(harness.BINARY, ANSWERS, x=x, allegro_config=config)
                self.addCleanup(r.stop)
                window = wait_until(lambda: viewable_window(x), 10, "no 320x200 window appeared")
                self.assertEqual(override_redirect(x, top_level(x, window)), full_screen)
                self.assertEqual(r.stderr(), said)


class WindowManager(unittest.TestCase):
    """openbox on Xvfb: keys typed through XTest go to the focused window."""

    def start(self, allegro_config):
        x = Xvfb()
        self.addCleanup(x.stop)
        wm = Openbox(x)
        self.addCleanup(wm.stop)
        started = time.monotonic()
        r = Ripples(harness.BINARY, ANSWERS, x=x, allegro_config=allegro_config)
        self.addCleanup(r.stop)
        expect_paused_frame(self, r, started)
        return x, r

    def test_close_from_the_window_manager_ends_the_plain_window(self):
        needs("wmctrl")
        x, r = self.start(PLAIN_WINDOW)
        window = managed_window(x)
        self.assertIn(int(window, 16), client_windows(x))
        x.run("wmctrl", "-i", "-c", window)
        self.assertEqual(r.wait(timeout=10), 0)
        self.assertEqual(r.stderr(), "")

    def test_esc_typed_ends_either_driver(self):
        guard = StopAtTimeout()
        for name, config in (("full-screen", None), ("plain window", PLAIN_WINDOW)):
            with self.subTest(name), guard:
                _, r = self.start(config)
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")


# The one line, naming the X error and the request it met (which request
# depends on where in a frame the window goes).
WINDOW_DESTROYED = (r"\Aripples: the window was destroyed by another program "
                    r"\(X error Bad(Window|Drawable) \([^()]*\) in [^()\n]+\)\n\Z")


class DestroyedWindow(unittest.TestCase):
    """Another client destroys the window (xdotool windowclose)."""

    def test_ends_with_status_1_and_one_line(self):
        guard = StopAtTimeout()
        for name, config in (("full-screen", None), ("plain window", PLAIN_WINDOW)):
            with self.subTest(name), guard:
                r = Ripples(harness.BINARY, ANSWERS, allegro_config=config)
                self.addCleanup(r.stop)
                r.wait_for_window()
                r.drawn_grey()
                r.x.run("xdotool", "windowclose", r.window)
                self.assertEqual(r.wait(timeout=10), 1)
                self.assertRegex(r.stderr(), WINDOW_DESTROYED)


class FullScreenOnXorg(unittest.TestCase):
    """The full-screen driver switches a real Xorg screen's mode and holds
    its keyboard; however the run ends, short of SIGKILL, the mode and the
    keyboard are given back."""

    def start(self, x, before):
        r = Ripples(harness.BINARY, ANSWERS, x=x, process_group=0)
        self.addCleanup(r.stop)
        r.wait_for_window()
        r.drawn_grey()
        wait_until(lambda: x.mode() != before, 10, "the full screen did not switch the mode")
        self.assertFalse(keyboard_free(x.display), "the full screen does not hold the keyboard")
        return r

    def test_every_end_gives_back_the_mode_and_the_keyboard(self):
        x = XorgDummy()
        self.addCleanup(x.stop)
        before = x.mode()
        ends = [("Esc", lambda r: r.press("Escape"), 0, ""),
                ("window destroyed", lambda r: x.run("xdotool", "windowclose", r.window), 1, "window")]
        for sig in ENDING_SIGNALS + OTHER_ENDING_SIGNALS:
            ends.append((signal_name(sig), lambda r, sig=sig: r.proc.send_signal(sig), -sig, "signal %d" % sig))
        guard = StopAtTimeout()
        for name, end, status, said in ends:
            with self.subTest(name), guard, self.start(x, before) as r:
                end(r)
                self.assertEqual(r.wait(timeout=10), status)
                err = r.stderr()
                if said:
                    self.assertTrue(one_line(err) and said in err, repr(err))
                else:
                    self.assertEqual(err, "")
                self.assertEqual(x.mode(), before, "the screen was left in the program's mode")
                self.assertTrue(keyboard_free(x.display), "the keyboard was left grabbed")
                r.wait_until_no_segments()

    def test_stopped_it_gives_back_the_screen_and_goes_on_where_it_was(self):
        x = XorgDummy()
        self.addCleanup(x.stop)
        before = x.mode()
        guard = StopAtTimeout()
        for sig in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(sig.name), guard, self.start(x, before) as r:
                paused = r.paused_grey()
                r.proc.send_signal(sig)
                wait_until(lambda: harness.proc_stat(r.proc.pid)[0] == "T", 10, "ripples did not stop")
                self.assertEqual(x.mode(), before, "the stopped program holds the mode")
                self.assertTrue(keyboard_free(x.display), "the stopped program holds the keyboard")
                self.assertIsNone(viewable_window(x), "the stopped program's window is still up")
                r.proc.send_signal(signal.SIGCONT)
                wait_until(lambda: x.mode() != before, 10, "continued, the full screen did not come back")
                r.window = None
                r.wait_for_window()
                self.assertFalse(keyboard_free(x.display), "continued, the full screen does not hold the keyboard")
                harness.shown_again(r.grey, paused, "continued, not the same frame, or no longer paused")
                r.press("p")
                r.wait_until_moving(paused)
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")
                self.assertEqual(x.mode(), before)

    def test_closed_terminal_gives_back_the_mode_and_the_keyboard(self):
        needs("tmux")
        x = XorgDummy()
        self.addCleanup(x.stop)
        before = x.mode()
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        answers = os.path.join(home.name, "answers")
        with open(answers, "w") as f:
            f.write(ANSWERS)
        old_segments = set(harness.shared_segments())
        term = harness.Terminal(" ".join(shlex.quote(a) for a in harness.command(harness.BINARY))
                                + " < " + shlex.quote(answers), dict(x.env, HOME=home.name))
        self.addCleanup(term.stop)
        wait_until(lambda: viewable_window(x), 10, "no 320x200 window appeared")
        wait_until(lambda: x.mode() != before, 10, "the full screen did not switch the mode")
        pid = term.command_pid()

        def segments():
            return [k for k, v in harness.shared_segments().items() if v[0] == str(pid) and k not in old_segments]
        self.assertTrue(segments(), "the picture has no shared memory to check")
        term.tmux("kill-session", "-t", "t")  # the terminal goes away: SIGHUP

        def gone():
            try:
                return harness.proc_stat(pid)[0] == "Z"
            except (FileNotFoundError, ProcessLookupError):
                return True
        wait_until(gone, 10, "ripples outlived its terminal")
        self.assertEqual(x.mode(), before, "the screen was left in the program's mode")
        self.assertTrue(keyboard_free(x.display), "the keyboard was left grabbed")
        wait_until(lambda: not segments(), 10, "shared memory left behind")


class Container(unittest.TestCase):
    """An IPC namespace of its own, as a container has: the X server cannot
    attach the program's shared memory."""

    def test_exact_picture_without_shared_memory(self):
        needs("unshare")
        # Root makes the namespace itself; anyone else inside a user namespace.
        ways = (["unshare", "--ipc"], ["unshare", "--user", "--map-root-user", "--ipc"])
        usable = [w for w in ways if run_command(w + ["true"], capture_output=True).returncode == 0]
        if not usable:
            self.skipTest("unshare may not make an IPC namespace here, as root or in a user namespace")
        wrap = tempfile.TemporaryDirectory()
        self.addCleanup(wrap.cleanup)
        contained = os.path.join(wrap.name, "ripples-in-ipc-namespace")
        with open(contained, "w") as f:
            f.write('#!/bin/sh\nexec %s "%s" "$@"\n' % (" ".join(usable[0]), os.path.abspath(harness.BINARY)))
        os.chmod(contained, 0o755)
        guard = StopAtTimeout()
        for name, config in (("full-screen", None), ("plain window", PLAIN_WINDOW)):
            with self.subTest(name), guard:
                started = time.monotonic()
                r = Ripples(contained, ANSWERS, allegro_config=config)
                self.addCleanup(r.stop)
                expect_paused_frame(self, r, started)
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")

NOT_SHOWN = "ripples: the window manager did not show the window in 3 s"


def hung_openbox(test, x):
    """openbox, managing the screen, then stopped: it answers nothing until
    it is continued, as the case ends."""
    manager = Openbox(x)
    test.addCleanup(manager.stop)
    os.kill(manager.proc.pid, signal.SIGSTOP)
    test.addCleanup(os.kill, manager.proc.pid, signal.SIGCONT)
    return manager


def never_maps(test, x):
    from silent_wm import SilentWindowManager
    manager = SilentWindowManager(x, "no-map")
    test.addCleanup(manager.stop)
    return manager


def unmapped_window(x, size):
    """A window of this size that exists, shown or not."""
    return re.search(r"\s%s\+" % size, x.run("xwininfo", "-root", "-tree").stdout) is not None


class WindowManagerThatNeverShows(unittest.TestCase):
    """A window manager that takes the map requests and answers none (one
    that never maps, one stopped): the wait for it ends within its bound in
    one line naming it, then Allegro's own full screen where the full screen
    was asked, else status 1. A signal during the wait acts at once."""

    def test_one_line_then_the_full_screen_or_the_end(self):
        from test_scaled import centred, grab, paused_frame, scaled_picture
        guard = StopAtTimeout()
        cases = [(manager, args) for manager in (never_maps, hung_openbox)
                 for args in ([], ["--window"], ["--scale", "1", "--window"])]
        for manager, args in cases:
            with self.subTest(manager.__name__, args=args), guard:
                x = Xvfb("1920x1080x24")
                self.addCleanup(x.stop)
                manager(self, x)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=args)
                self.addCleanup(r.stop)
                if args:
                    self.assertEqual(r.wait(timeout=10), 1, "no end after the wait")
                    self.assertEqual(r.stderr(), NOT_SHOWN + "\n")
                    continue
                said = NOT_SHOWN + "; showing the full screen without it\n"
                wait_until(lambda: r.stderr() == said, 10, "no line after the wait: %r" % r.stderr())
                dx, dy = centred(1920, 1080, 5, 5)
                read = lambda: scaled_picture(*grab(x), dx, dy, 5, 5)  # noqa: E731
                paused_frame(self, r, read, lambda: harness.press(x, "p"))
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), said)
                r.stop()

    def test_a_signal_during_the_wait_acts_at_once(self):
        """Ctrl+C (SIGINT) ends the run by the signal, not as a display that
        does not answer; a stop stops it, and once continued the wait is
        waited out again."""
        guard = StopAtTimeout()
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGTSTP):
            with self.subTest(sig.name), guard:
                x = Xvfb("1920x1080x24")
                self.addCleanup(x.stop)
                never_maps(self, x)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--window"], process_group=0)
                self.addCleanup(r.stop)
                wait_until(lambda: unmapped_window(x, "1280x800"), 10, "no window was made")
                time.sleep(0.5)
                r.proc.send_signal(sig)
                if sig != signal.SIGTSTP:
                    self.assertEqual(r.wait(timeout=2), -sig, r.stderr())
                    self.assertEqual(r.stderr(), "ripples: shutting down on signal %d\n" % sig)
                    continue
                wait_until(lambda: harness.proc_stat(r.proc.pid)[0] == "T", 10, "ripples did not stop")
                time.sleep(3)
                self.assertEqual(r.stderr(), "", "the stop did not hold the wait")
                r.proc.send_signal(signal.SIGCONT)
                self.assertEqual(r.wait(timeout=10), 1)
                self.assertEqual(r.stderr(), NOT_SHOWN + "\n")

    def test_esc_and_the_close_button_during_the_wait_for_the_full_screen(self):
        """A window manager that shows the window but never grants the full
        screen asked for: Esc, or its close button, ends the run at once,
        not once the wait is over."""
        from silent_wm import SilentWindowManager
        from wm_close import close_window
        guard = StopAtTimeout()
        def esc(x, window):
            try:
                harness.press(x, "Escape", window)
            except AssertionError:  # the window has gone with the program
                pass
        ways = (("Esc", esc), ("close button", lambda x, window: close_window(x.display, int(window, 16))))
        for name, end in ways:
            with self.subTest(name), guard:
                x = Xvfb("1920x1080x24")
                self.addCleanup(x.stop)
                self.addCleanup(SilentWindowManager(x).stop)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=["--fullscreen"])
                self.addCleanup(r.stop)
                window = wait_until(lambda: viewable_window(x, "1600x1000"), 10, "no window was shown")
                end(x, window)
                self.assertEqual(r.wait(timeout=2), 0, "the run waited out the window manager")
                self.assertEqual(r.stderr(), "")


class TypedAhead(unittest.TestCase):
    """All answers typed on one line in a terminal."""

    def test_every_prompt_is_on_the_pane_while_the_picture_is_up(self):
        x, term = ripples_in_terminal(self, harness.BINARY, '; echo "exit status $?"; sleep 60')
        term.wait_for("How many waves would you like ?")
        term.type("1 50 5 2 160 100", "Enter")
        wait_until(lambda: viewable_window(x), 10, "no 320x200 window appeared")
        # The pane wraps the prompts at its width: read it as one text.
        last = harness.WAVE_PROMPTS[-1].rstrip()

        def all_asked():
            text = "".join(term.screen().splitlines())
            return text if last in text else None
        text = wait_until(all_asked, 10, "the prompts are not on the pane while the picture is up")
        self.assertEqual(text.count("Enter some information about wave number : 1"), 1, text)
        for prompt in harness.WAVE_PROMPTS:
            self.assertEqual(text.count(prompt.rstrip()), 1, prompt)
        self.assertTrue(viewable_window(x), "the picture must still be up")
        self.assertNotIn("exit status", text)

        def ended():
            if "exit status" in term.screen():
                return True
            harness.press(x, "Escape")
            return False
        wait_until(ended, 10, "Esc did not end ripples", every=0.2)
        # Nothing more is written: the bytes are the same, only sooner.
        after = "".join(term.screen().splitlines())
        self.assertTrue(after.endswith(harness.WAVE_PROMPTS[-1] + "exit status 0"), after)


if __name__ == "__main__":
    unittest.main()
