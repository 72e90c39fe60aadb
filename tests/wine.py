"""Runs the Windows program, ripples.exe, as its users meet it, under Wine:
on a private Xvfb as large as today's screens, in a Wine prefix of its own
(made by tools/test-windows.sh), its dialogue answered from a pipe or typed
in a real terminal, keys pressed at its window and the screen read back."""
import os
import shlex
import subprocess
import tempfile
import termios
import time

import harness
from harness import Xvfb, run_command, wait_until



def built(variable, name):
    """A program of the Windows build: where `variable` says, or in build-windows/."""
    default = os.path.join(os.path.dirname(__file__), "..", "build-windows", name)
    return os.path.abspath(os.environ.get(variable, default))


EXE = built("RIPPLES_EXE", "ripples.exe")
CONSOLE_BREAK = built("RIPPLES_CONSOLE_BREAK", "console_break.exe")  # tests/console_break.cpp
PREFIX = os.environ.get("WINEPREFIX", os.path.join(os.path.dirname(EXE), "wineprefix"))
WINE64 = "/usr/lib/wine/wine64"  # Debian keeps it out of PATH
WINESERVER = "/usr/lib/wine/wineserver64"
SCREEN = (1920, 1080)


class Session:
    """An Xvfb of `screen`'s size and `depth` and the wineserver of `prefix`,
    kept running for every program of a suite (a Wine process starts in
    half a second then, not two), both ended by stop()."""

    def __init__(self, screen=SCREEN, prefix=PREFIX, depth=24):
        self.screen = screen
        self.x = Xvfb("%dx%dx%d" % (screen + (depth,)))
        self.env = dict(self.x.env, WINEPREFIX=prefix, WINEDEBUG="-all")
        self.home = tempfile.TemporaryDirectory()
        self.env["HOME"] = self.home.name
        # One that is still ending (it outlives its last process by 3 s)
        # would refuse the persistent one.
        run_command([WINESERVER, "-w"], "wineserver -w", env=self.env)
        run_command([WINESERVER, "-p"], "wineserver -p", env=self.env, check=True)
        # The first Wine process starts Wine's own services, which would
        # keep its standard output and error open, and so the pipes of a
        # test that reads them to the end: start them without.
        run_command(wine_command(["--version"]), "the first Wine process", env=self.env, timeout=60,
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run(self, *args, **kw):
        return self.x.run(*args, **kw)

    def stop(self):
        run_command([WINESERVER, "-k"], "wineserver -k", env=self.env)
        self.x.stop()
        self.home.cleanup()


def wine_command(args):
    return [WINE64, EXE] + list(args)


def window_geometry(session, size=None):
    """(window, x, y, width, height) of a viewable X window of ripples.exe
    that shows the picture, of `size` (width, height) where given; or None."""
    found = session.run("xdotool", "search", "--onlyvisible", "--name", "^ripples$").stdout.split()
    for w in found:
        info = session.run("xwininfo", "-id", w).stdout
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        if "IsViewable" not in fields.get("Map State", ""):
            continue
        g = tuple(int(fields[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        if g[2] > 1 and g[3] > 1 and (size is None or g[2:] == tuple(size)):
            return (w,) + g
    return None


class ShownPicture:
    """The picture ripples.exe shows on the session's screen, expected at
    factors kx x ky in the middle of its window."""

    def __init__(self, session, factors=(5, 5)):
        self.session = session
        self.kx, self.ky = factors
        self.geometry = None

    def check_running(self):
        """Fails when the program is known to have ended."""

    def notes(self):
        """What the program said, for a failure's message."""
        return ""

    def wait_for_window(self, size=None, timeout=30):
        """The picture's window, of `size` (width, height) where given. The
        pointer rests on it so that the keys typed reach it."""
        def shown():
            self.check_running()
            return window_geometry(self.session, size)
        try:
            self.geometry = wait_until(shown, timeout, "no ripples window of size %r appeared" % (size,), every=0.1)
        except harness.TimedOut as e:
            tree = self.session.run("xwininfo", "-root", "-tree").stdout
            mine = [line.strip() for line in tree.splitlines() if "ripples.exe" in line]
            raise harness.TimedOut("%s (its windows: %s; %s)" % (e, mine, self.notes())) from None
        _, x, y, width, height = self.geometry
        self.session.run("xdotool", "mousemove", str(x + width // 2), str(y + height // 2))
        return self.geometry

    def press(self, keyname):
        harness.press(self.session.x, keyname)

    def picture_place(self):
        """The picture's top left corner on the screen, and its size."""
        _, x, y, width, height = self.geometry
        pw, ph = 320 * self.kx, 200 * self.ky
        return x + (width - pw) // 2, y + (height - ph) // 2, pw, ph

    def grab_screen(self):
        w, h = self.session.screen
        shot = run_command(["import", "-window", "root", "-depth", "8", "rgb:-"], "the screen's grab",
                           env=self.session.env, capture_output=True, check=True).stdout
        assert len(shot) == w * h * 3, len(shot)
        return shot

    def grey(self):
        """The picture as 64,000 grey levels, column by column like the
        program draws: each picture pixel a block of kx x ky screen pixels
        of one grey, and black all around the picture in its window. A grab
        made while the first frame's blocks are being drawn in view (up to
        a second under Wine) fails those checks: it is taken again, for up
        to 5 s."""
        return harness.settled(self.grey_once, lambda got: True, 5, "no whole picture could be read")

    def grey_once(self):
        shot = self.grab_screen()
        x0, y0, pw, ph = self.picture_place()
        _, wx, wy, width, height = self.geometry
        stride = self.session.screen[0] * 3
        rows = []
        for ry in range(200):
            top = (y0 + ry * self.ky) * stride + x0 * 3
            row = shot[top:top + pw * 3]
            for j in range(1, self.ky):
                at = top + j * stride
                assert shot[at:at + pw * 3] == row, "picture row %d is not %d equal screen rows" % (ry, self.ky)
            pixels = [row[i * self.kx * 3:i * self.kx * 3 + 3] for i in range(320)]
            assert b"".join(p * self.kx for p in pixels) == row, "picture row %d: a block is not one colour" % ry
            rows.append(pixels)
        for sy in range(wy, wy + height):
            line = shot[sy * stride + wx * 3:sy * stride + (wx + width) * 3]
            if y0 <= sy < y0 + ph:
                line = line[:(x0 - wx) * 3] + line[(x0 - wx + pw) * 3:]
            assert line.count(0) == len(line), "the screen row %d is not black around the picture" % sy
        cols = []
        for rx in range(320):
            for ry in range(200):
                r, g, b = rows[ry][rx]
                assert r == g == b, "pixel %d,%d is not grey: %r" % (rx, ry, (r, g, b))
                cols.append(r)
        return cols

    def drawn_grey(self, timeout=10):
        return harness.drawn(self.grey, timeout, "no picture was drawn")

    def still_grey(self, timeout=10, what="the picture never stood still"):
        return harness.still(self.grey, timeout, what)

    def paused_grey(self):
        """P, then the picture once it stands still. The frame loop reads
        the keys between frames, and a press made and let go while the
        first frame is still being drawn in view (0.6 s here, longer on a
        loaded machine) is gone by then: a picture still moving after a
        press means the press was not seen, and P is pressed again."""
        for attempt in (1, 2, 3):
            self.press("p")
            try:
                return self.still_grey(timeout=4 if attempt < 3 else 10,
                                       what="the picture never stood still after P")
            except harness.TimedOut:
                if attempt == 3:
                    raise

    def wait_until_moving(self, shown, timeout=10):
        wait_until(lambda: self.grey() != shown, timeout, "the rings never moved", every=0)


class WineRipples(ShownPicture):
    """ripples.exe with its dialogue answered from a pipe, and its picture."""

    def __init__(self, session, answers, args=(), factors=(5, 5), env=()):
        super().__init__(session, factors)
        self.dir = tempfile.TemporaryDirectory()
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(wine_command(args), stdin=subprocess.PIPE, stdout=self.out, stderr=self.err,
                                     env=dict(session.env, **dict(env)), cwd=self.dir.name)
        harness.feed(self.proc, answers.encode())
        self.started = time.monotonic()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        self.stop()
        return False

    def check_running(self):
        if self.proc.poll() is not None:
            raise AssertionError("ripples.exe ended with status %d before its window appeared: %r"
                                 % (self.proc.returncode, self.stderr()))

    def notes(self):
        return "its standard error: %r" % self.stderr()

    def frame_bound(self):
        return int((time.monotonic() - self.started) * harness.MOST_FRAMES_PER_SECOND) + 10

    def end(self, timeout=15):
        """Esc until the program ends, then the exit status."""
        def ended():
            if self.proc.poll() is None:
                self.press("Escape")
            return self.proc.poll() is not None
        wait_until(ended, timeout, "Esc did not end ripples.exe", every=0.3)
        return self.proc.wait(timeout=1)

    def wait(self, timeout):
        return harness.wait_for_end(self.proc, timeout)

    def stdout(self):
        self.out.seek(0)
        return self.out.read().decode("latin-1")

    def stderr(self):
        self.err.seek(0)
        return self.err.read().decode("latin-1")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)
        self.out.close()
        self.err.close()
        self.dir.cleanup()


def shown_run(session, answers, args=(), factors=(5, 5), size=SCREEN):
    """ripples.exe started, and its window of `size` on the screen (a
    start shows it in about 3 s here)."""
    r = WineRipples(session, answers, args, factors)
    try:
        r.wait_for_window(size)
    except BaseException:
        r.stop()
        raise
    return r


def terminal_command():
    return " ".join(shlex.quote(a) for a in wine_command(()))


def windows_path(path):
    """A Unix path as Windows programs name it, through the Z: drive a
    fresh prefix maps to the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def break_command(trigger):
    """ripples.exe run by console_break.exe, which sends the console a
    Ctrl+Break once the file `trigger` exists."""
    args = [WINE64, CONSOLE_BREAK, windows_path(trigger), windows_path(EXE)]
    return " ".join(shlex.quote(a) for a in args)


def wait_for_console(term):
    """The first question in the terminal, and Wine's console holding the
    terminal: until Wine has put the terminal out of the line discipline's
    echo (it does so after the first output), keys typed are echoed twice
    and the line can be lost, the program still waiting for it."""
    term.wait_for(harness.COUNT_PROMPT.strip())
    tty = term.tmux("display-message", "-p", "-t", "t", "#{pane_tty}").strip()

    def raw():
        with open(tty) as f:
            return not termios.tcgetattr(f)[3] & termios.ECHO
    wait_until(raw, 10, "Wine's console never took the terminal")


def picture_in_terminal(test, session, answers, size=SCREEN, command=None):
    """ripples.exe in a real terminal (tmux), which Wine makes its console,
    the answers typed on one line, and its window of `size` with the
    picture drawn; the terminal is stopped when the test ends. `command`
    runs it otherwise than as terminal_command() does."""
    term = harness.Terminal(command or terminal_command(), dict(session.env))
    test.addCleanup(term.stop)
    wait_for_console(term)
    term.type(answers.replace("\n", " ").strip(), "Enter")
    shown = ShownPicture(session)
    shown.wait_for_window(size)
    shown.drawn_grey()
    return term, shown
