"""Runs the real ripples binary under a private X server, types keys at it
and reads back what its window shows."""
import os
import re
import subprocess
import tempfile
import time

BINARY = os.environ.get("RIPPLES_BINARY", os.path.join(os.path.dirname(__file__), "..", "build", "ripples"))


def proc_stat(pid):
    """A process's /proc stat fields from its state on (the third field),
    past the command name, which may hold spaces and parentheses."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()


def cpu_seconds(pid):
    """User plus system time a process has used so far, from /proc."""
    fields = proc_stat(pid)
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for_end(proc, timeout):
    """The exit status of a process we started; killed if it outstays the timeout."""
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        raise AssertionError("ripples did not end")


class Xvfb:
    """A private X server on a display number it picks itself."""

    def __init__(self, size="640x480x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        for _ in range(100):  # until it takes clients
            if self.run("xdpyinfo").returncode == 0:
                break
            time.sleep(0.05)

    def run(self, *args, **kw):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, **kw)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Ripples:
    """The program, its dialogue answered from a pipe, drawing on an X
    server of its own (two runs never share one)."""

    def __init__(self, answers, env=None, allegro_config=None):
        self.x = Xvfb()
        x = self.x
        self.home = tempfile.TemporaryDirectory()
        if allegro_config is not None:
            with open(os.path.join(self.home.name, ".allegrorc"), "w") as f:
                f.write(allegro_config)
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        run_env = dict(x.env, HOME=self.home.name)  # no ~/.allegrorc of the user's
        run_env.update(env or {})
        self.proc = subprocess.Popen([os.path.abspath(BINARY)], stdin=subprocess.PIPE,
                                     stdout=self.out, stderr=self.err, env=run_env, cwd=self.home.name)
        self.proc.stdin.write(answers.encode())
        self.proc.stdin.close()
        self.started = time.monotonic()
        self.window = None

    def wait_for_window(self, timeout=10):
        """The viewable 320x200 window that shows the picture."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            tree = self.x.run("xwininfo", "-root", "-tree").stdout
            for m in re.finditer(r"^\s*(0x[0-9a-f]+) .*?\s320x200[+-]", tree, re.M):
                info = self.x.run("xwininfo", "-id", m.group(1)).stdout
                if "IsViewable" in info:
                    self.window = m.group(1)
                    return
            if self.proc.poll() is not None:
                raise AssertionError("ripples ended before its window appeared: " + self.stderr())
            time.sleep(0.05)
        raise AssertionError("no 320x200 window appeared")

    def press(self, keyname, hold=0.08):
        """Hold a key down for more than a frame, as a user does."""
        self.x.run("xdotool", "keydown", keyname)
        time.sleep(hold)
        self.x.run("xdotool", "keyup", keyname)

    def grab(self):
        """The 320x200 picture as rows of RGB bytes."""
        if self.window is None:
            self.wait_for_window()
        # Read the window itself: a grab of the root window may return stale
        # pixels where a window of another depth lies over it.
        shot = subprocess.run(["import", "-window", self.window, "-depth", "8", "rgb:-"],
                              env=self.x.env, capture_output=True, check=True, timeout=30).stdout
        assert len(shot) == 320 * 200 * 3, len(shot)
        return shot

    def grey(self):
        """The picture as 64,000 grey levels, column by column like the program draws."""
        shot = self.grab()
        cols = []
        for rx in range(320):
            for ry in range(200):
                i = (ry * 320 + rx) * 3
                r, g, b = shot[i], shot[i + 1], shot[i + 2]
                assert r == g == b, "pixel %d,%d is not grey: %r" % (rx, ry, (r, g, b))
                cols.append(r)
        return cols

    def end(self, timeout=10):
        """Esc, then the exit status."""
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None and time.monotonic() < deadline:
            self.press("Escape")
            time.sleep(0.1)
        return self.wait(timeout=1)

    def wait(self, timeout):
        return wait_for_end(self.proc, timeout)

    def stdout(self):
        self.out.seek(0)
        return self.out.read().decode("latin-1")

    def stderr(self):
        self.err.seek(0)
        return self.err.read().decode("latin-1")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.out.close()
        self.err.close()
        self.home.cleanup()
        self.x.stop()
