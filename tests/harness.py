"""Runs the real ripples binary as its users meet it: on a private X server,
keys typed at its window and the window read back, or in a real terminal
(tmux). Every test module imports its helpers from here, and passes the
binary it runs explicitly. `python3 -m harness SUITE` runs a suite as
CTest does (see run_suites at the end)."""
import os
import re
import select
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

import failure_pictures

BINARY = os.environ.get("RIPPLES_BINARY", os.path.join(os.path.dirname(__file__), "..", "build", "ripples"))

# A command that runs a binary of another architecture (e.g. "qemu-aarch64"),
# or nothing for a native build.
EMULATOR = shlex.split(os.environ.get("RIPPLES_EMULATOR", ""))

# How long a key is held: longer than a frame, also at the 13-17 frames a
# second of an emulated build.
KEY_HOLD = float(os.environ.get("RIPPLES_KEY_HOLD", "0.15"))

# The program never shows more frames a second than this, so a picture
# grabbed t seconds after the start is one of the first t * this frames.
MOST_FRAMES_PER_SECOND = 75

WINDOW_SIZE = "320x200"

# The program's own 320 x 200 mode, as the suites written for it run it;
# a test of the scaled picture passes its own arguments.
ONE_TO_ONE = ("--scale", "1")


# The scaled picture's two paths. By default the X server scales it where
# it has RENDER; a suite run with RIPPLES_CPU_SCALING set (CTest's
# *_cpu_scaling runs) has every program it starts widen the picture itself,
# as the variable reaches them all, and its Xvfb servers have no RENDER
# (but where a compositing window manager needs it).
CPU_SCALING = bool(os.environ.get("RIPPLES_CPU_SCALING"))

# How long a helper command (xdotool, xwininfo, tmux, ...) may take.
COMMAND_SECONDS = 10


class TimedOut(AssertionError):
    """A wait gave up at its deadline: what it waited for did not happen."""


def busy_factor():
    """How much longer than on a quiet machine a wait may take here now: the
    load for each processor over the last minute, from 1 to 4."""
    return min(4.0, max(1.0, os.getloadavg()[0] / (os.cpu_count() or 1)))


def wait_until(predicate, timeout, what, every=0.02):
    """Poll predicate until it returns something true, and return that; fail
    with `what` once the deadline passes without it. The deadline is
    stretched by busy_factor: a state a quiet machine reaches in a second
    takes several on one whose every processor is busy."""
    timeout *= busy_factor()
    deadline = time.monotonic() + timeout
    while True:
        got = predicate()
        if got:
            return got
        if time.monotonic() > deadline:
            raise TimedOut("timed out after %g s: %s" % (timeout, what))
        time.sleep(every)


def settled(read, accept, timeout, what):
    """The first read() that passes its own checks and that accept() takes.
    A picture being drawn, or a window being mapped or exposed, may fail
    the checks (an AssertionError) for a moment: that read counts as not
    yet, and the last complaint is named at the deadline."""
    complaint = ["-"]

    def taken():
        try:
            got = read()
        except TimedOut:
            raise
        except AssertionError as e:
            complaint[0] = str(e)
            return None
        return (got,) if accept(got) else None
    try:
        return wait_until(taken, timeout, what, every=0)[0]
    except TimedOut as e:
        raise TimedOut("%s (last seen: %s)" % (e, complaint[0])) from None


def drawn(read, timeout=20, what="no picture passed the checks, or it stayed black"):
    """What read() returns once it passes its checks and is not all black."""
    return settled(read, any, timeout, what)


def still(read, timeout=20, what="the picture never stood still"):
    """What read() returns once two good reads in a row agree: a read that
    fails its checks starts the row again."""
    last = [None]

    def read_in_row():
        try:
            return read()
        except AssertionError:
            last[0] = None
            raise

    def same(now):
        same, last[0] = now == last[0], now
        return same
    return settled(read_in_row, same, timeout, what)


class StopAtTimeout:
    """For a table of cases, each in its subTest (`with self.subTest(name),
    guard:`): once a case has timed out, the rest are skipped. A program
    that does not do what one case waited for would make every other case
    wait out its deadlines too, and the test would run for minutes."""

    def __init__(self):
        self.reason = None

    def __enter__(self):
        if _row_left_out[0]:
            raise unittest.SkipTest(NOT_ASKED)
        if self.reason is not None:
            raise unittest.SkipTest("not run, an earlier case " + self.reason)

    def __exit__(self, kind, value, tb):
        if kind is not None and issubclass(kind, TimedOut):
            self.reason = str(value)
        return False


def shown_again(read, frame, what, timeout=10):
    """Until `frame` is shown again, then that it stands still: a screen
    taken anew shows the server's leftovers and then black for as long as
    the machine takes, which a check of two reads alike would take for the
    picture."""
    last = [None]

    def remember(now):
        last[0] = now
        return now == frame
    try:
        settled(read, remember, timeout, what)
    except TimedOut:
        if last[0] is None:
            raise
        same_picture(last[0], frame, what)
    same_picture(still(read, timeout, what), frame, what)


def same_picture(got, want, what):
    """Two pictures of grey levels, column by column, the same; else an
    AssertionError naming what differs and where first (assertEqual would
    work out a diff of 64,000 items, which takes minutes)."""
    if got == want:
        return
    if len(got) != len(want):
        raise AssertionError("%s: %d pixels against %d" % (what, len(got), len(want)))
    differ = [i for i in range(len(got)) if got[i] != want[i]]
    first = differ[0]
    raise AssertionError("%s: %d pixels differ, the first at %d,%d (%r, not %r; %s)" %
                         (what, len(differ), first // 200, first % 200, got[first], want[first],
                          failure_pictures.write(what, got, want)))


def run_command(args, what=None, timeout=COMMAND_SECONDS, **kw):
    """subprocess.run with a deadline, failing with the command's name when
    it does not end by then."""
    try:
        return subprocess.run(args, timeout=timeout, **kw)
    except subprocess.TimeoutExpired:
        raise TimedOut("timed out after %g s: %s did not end" % (timeout, what or " ".join(args))) from None


def read_display_number(fd, server, timeout=10):
    """The display number an X server started with -displayfd writes."""
    with os.fdopen(fd) as f:
        if not select.select([f], [], [], timeout)[0]:
            raise TimedOut("timed out after %g s: %s named no display" % (timeout, server))
        return f.readline().strip()


def command(binary, args=ONE_TO_ONE):
    """The command line that runs a binary with these arguments, under the
    emulator if there is one."""
    return EMULATOR + [os.path.abspath(binary)] + list(args)


def program_stderr(text):
    """What the program wrote to standard error, without the emulator's own
    notes (qemu reports a signal that ends the program it runs)."""
    if not EMULATOR:
        return text
    return "".join(line for line in text.splitlines(True) if not line.startswith("qemu: "))


# The number of read(2) on each ABI, by the ELF machine and class of the binary.
READ_SYSCALLS = {
    (62, 64): 0,  # x86-64
    (3, 32): 3,  # i386
    (40, 32): 3,  # ARM EABI
    (183, 64): 63,  # aarch64
}


def read_syscall(binary):
    """The read system call's number for the ABI the binary is built for,
    from its ELF header (an i386 or ARM process reports its own numbers,
    whatever machine runs it)."""
    with open(binary, "rb") as f:
        head = f.read(20)
    assert head[:4] == b"\x7fELF", binary + " is not an ELF file"
    bits = {1: 32, 2: 64}[head[4]]
    machine = int.from_bytes(head[18:20], {1: "little", 2: "big"}[head[5]])
    assert (machine, bits) in READ_SYSCALLS, "no read syscall known for ELF machine %d, %d-bit" % (machine, bits)
    return READ_SYSCALLS[(machine, bits)]


def reads_done(pid):
    """How many read calls the process's main thread has completed."""
    with open("/proc/%d/task/%d/io" % (pid, pid)) as f:
        return int(re.search(r"^syscr: (\d+)", f.read(), re.M).group(1))


def wait_until_reading_standard_input(pid, binary, reads_before=-1, timeout=10):
    """Until the process's main thread waits in a read of descriptor 0, after
    more than reads_before completed reads; returns the reads completed then."""
    waiting = "%d 0x0 " % read_syscall(binary)

    def blocked():
        with open("/proc/%d/syscall" % pid) as f:
            call = f.read()
        done = reads_done(pid)
        with open("/proc/%d/syscall" % pid) as f:  # and still in a read after the count
            still = f.read() == call
        return (done,) if call.startswith(waiting) and still and done > reads_before else None

    return wait_until(blocked, timeout, "ripples never waited for its answers", every=0.01)[0]


def proc_stat(pid):
    """A process's /proc stat fields from its state on (the third field),
    past the command name, which may hold spaces and parentheses."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()


def cpu_seconds(pid):
    """User plus system time a process has used so far, from /proc."""
    fields = proc_stat(pid)
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def zombie_status(pid):
    """(exit status, signal) of a process that has ended but not been
    reaped, from its /proc stat line; None while it runs or once it is gone."""
    try:
        fields = proc_stat(pid)
    except (FileNotFoundError, ProcessLookupError):
        return None
    if fields[0] != "Z":
        return None
    wait_status = int(fields[49])  # the 52nd field: the status waitpid would report
    if wait_status & 0x7F:
        return (None, wait_status & 0x7F)
    return (wait_status >> 8, None)


def feed(proc, data):
    """Writes data to a process's standard input and closes it. A program
    that ends before it reads them all (a refusal at start, standard input
    closed) closes the pipe first: the rest is nobody's to read."""
    try:
        proc.stdin.write(data)
        proc.stdin.close()
    except BrokenPipeError:
        proc.stdin.close()  # the buffer's flush fails again, but the pipe is closed


def stop_process(proc, timeout=10):
    """End a process we started, by its pid: politely, then for sure."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=timeout)


def wait_for_end(proc, timeout):
    """The exit status of a process we started; killed if it outstays the timeout."""
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=10)
        raise TimedOut("timed out after %g s: ripples did not end" % timeout) from None


class Xvfb:
    """A private X server on a display number it picks itself. It does not
    reset when its last client leaves, so a program started in that moment
    still finds it."""

    def __init__(self, size="640x480x24", args=(), render=not CPU_SCALING):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp", "-noreset"] + list(args) +
            ([] if render else ["-extension", "RENDER"]),
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        try:
            self.display = ":" + read_display_number(r, "Xvfb")
        except TimedOut:
            self.stop()
            raise
        self.env = dict(os.environ, DISPLAY=self.display)
        wait_until(lambda: self.run("xdpyinfo").returncode == 0, 10, "Xvfb takes no clients")

    def run(self, *args, **kw):
        return run_command(list(args), env=self.env, capture_output=True, text=True, **kw)

    def stop(self):
        stop_process(self.proc)


def viewable_window(x, size=WINDOW_SIZE):
    """The id of a viewable window of this size ("320x200") on X server x, or None."""
    tree = x.run("xwininfo", "-root", "-tree").stdout
    for m in re.finditer(r"^\s*(0x[0-9a-f]+) .*?\s%s[+-]" % size, tree, re.M):
        if "IsViewable" in x.run("xwininfo", "-id", m.group(1)).stdout:
            return m.group(1)
    return None


def press(x, keyname, window=None):
    """Hold a key down for more than a frame, as a user does: "p", "F11",
    "alt+Return" held together. To the window itself where one is named,
    as a headless compositor has no keyboard of its own; else to the
    keyboard's focus. A press xdotool could not make fails here, not later
    as a picture that never paused."""
    target = ["--window", window] if window else []

    def xdotool(action):
        done = x.run("xdotool", action, *target, keyname)
        if done.returncode != 0:
            raise AssertionError("xdotool %s %s failed: %s" % (action, keyname, done.stderr.strip()))
    xdotool("keydown")
    time.sleep(KEY_HOLD)
    xdotool("keyup")


class Ripples:
    """The program, its dialogue answered from a pipe, drawing on X server x
    (an object with .display, .env and .run), by default one of its own so
    that two runs never share one."""

    def __init__(self, binary, answers, env=None, allegro_config=None, x=None, closed="", process_group=None,
                 files=None, args=ONE_TO_ONE, wrapper=()):
        """`answers`: written to standard input, which is then closed; None
        keeps it open for the test to write to (`proc.stdin`); `files`:
        {path under HOME: bytes, or a function that makes the file at that path} to lay there; `closed`: shell
        redirections that close standard descriptors
        before the program starts ("<&-", ">&- 2>&-"); `process_group`:
        as for subprocess.Popen (0: a group of its own, so that a stop
        signal stops it even where the test's own group is orphaned);
        `args`: the program's options; `wrapper`: a command that runs the
        program (["nohup"])."""
        self.own_x = x is None
        self.x = Xvfb() if x is None else x
        self.binary = binary
        self.home = tempfile.TemporaryDirectory()
        if allegro_config is not None:
            data = allegro_config if isinstance(allegro_config, bytes) else allegro_config.encode()
            with open(os.path.join(self.home.name, ".allegrorc"), "wb") as f:
                f.write(data)
        for path, data in (files or {}).items():
            path = os.path.join(self.home.name, path)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if callable(data):  # a file of another kind, made there: a FIFO, a link
                data(path)
                continue
            with open(path, "wb") as f:
                f.write(data)
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        run_env = dict(self.x.env, HOME=self.home.name)  # no ~/.allegrorc of the user's
        run_env.update(env or {})
        run = command(binary, args)
        if closed:
            run = ["sh", "-c", 'exec "$@" ' + closed, "sh"] + run
        run = list(wrapper) + run
        self.old_segments = set(shared_segments())  # a pid is used again: not its segments
        self.proc = subprocess.Popen(run, stdin=subprocess.PIPE, stdout=self.out, stderr=self.err, env=run_env,
                                     cwd=self.home.name, process_group=process_group)
        if answers is not None:
            self.answer(answers)
        self.started = time.monotonic()
        self.window = None

    def answer(self, answers):
        """Writes the answers and closes standard input."""
        feed(self.proc, answers.encode())

    # `with Ripples(...) as r:` in a table of cases stops this case's
    # program as the case ends, failed or not, so that it cannot draw over
    # the next case's picture.
    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        self.stop()
        return False

    def wait_for_window(self, timeout=10):
        """The viewable 320x200 window that shows the picture."""
        def shown():
            if self.proc.poll() is not None:
                raise AssertionError("ripples ended before its window appeared: " + self.stderr())
            return viewable_window(self.x)
        self.window = wait_until(shown, timeout, "no 320x200 window appeared", every=0.05)
        # Without a window manager the keyboard follows the pointer: rest it
        # on the window, as a user would, so that the keys typed reach it.
        self.x.run("xdotool", "mousemove", "--window", self.window, "160", "100")

    def press(self, keyname):
        press(self.x, keyname)

    def grab(self):
        """The 320x200 picture as rows of RGB bytes."""
        if self.window is None:
            self.wait_for_window()
        # Read the window itself: a grab of the root window may return stale
        # pixels where a window of another depth lies over it.
        shot = run_command(["import", "-window", self.window, "-depth", "8", "rgb:-"], "the window's grab",
                           env=self.x.env, capture_output=True, check=True).stdout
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

    # A window just mapped shows the server's leftovers until the program's
    # first frame reaches it: a grab that is not all grey counts as not yet.
    def drawn_grey(self, timeout=5):
        """The picture once the program has drawn one: a new window is black
        until its first frame is shown."""
        return drawn(self.grey, timeout, "no picture was drawn in the window")

    def still_grey(self, timeout=5, what="the picture never stood still"):
        """The picture once two grabs in a row are the same."""
        return still(self.grey, timeout, what)

    def paused_grey(self):
        """P, then the picture once it stands still."""
        self.press("p")
        return self.still_grey(what="the picture never stood still after P")

    def wait_until_moving(self, shown, timeout=5):
        """Until the picture differs from `shown`."""
        wait_until(lambda: self.grey() != shown, timeout, "the rings never moved", every=0)

    def frame_bound(self):
        """The most frames the program can have drawn since it started."""
        return int((time.monotonic() - self.started) * MOST_FRAMES_PER_SECOND) + 10

    def end(self, timeout=10):
        """Esc until the program ends, then the exit status."""
        def ended():
            if self.proc.poll() is None:
                self.press("Escape")
            return self.proc.poll() is not None
        wait_until(ended, timeout, "Esc did not end ripples", every=0.1)
        return self.wait(timeout=1)

    def wait(self, timeout):
        return wait_for_end(self.proc, timeout)

    def segments(self):
        """The program's shared-memory segments that still exist:
        {shmid: (permissions, status)}."""
        pid = str(self.proc.pid)
        return {k: v[1:] for k, v in shared_segments().items() if v[0] == pid and k not in self.old_segments}

    def wait_until_no_segments(self, timeout=10):
        """Until nothing is left of the program's segments: the X server
        lets go of an attached one once the connection has closed."""
        try:
            wait_until(lambda: not self.segments(), timeout, "")
        except TimedOut:
            raise TimedOut("shared memory of ripples left behind: %r" % self.segments()) from None

    def stdout(self):
        self.out.seek(0)
        return self.out.read().decode("latin-1")

    def stderr(self):
        self.err.seek(0)
        return program_stderr(self.err.read().decode("latin-1"))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)
        if not self.proc.stdin.closed:
            self.proc.stdin.close()
        self.out.close()
        self.err.close()
        self.home.cleanup()
        if self.own_x:
            self.x.stop()


def shared_segments():
    """Every System V shared-memory segment there is: {shmid: (creator's
    pid, permissions, status)}, from ipcs."""
    def table(*args):
        out = run_command(["ipcs", "-m"] + list(args), capture_output=True, text=True, check=True).stdout
        return [line.split() for line in out.splitlines()]
    # "shmid owner cpid lpid", then "key shmid owner perms bytes nattch status"
    creators = {f[0]: f[2] for f in table("-p") if len(f) >= 4 and f[0].isdigit()}
    return {f[1]: (creators.get(f[1]), f[3], f[6] if len(f) > 6 else "")
            for f in table() if len(f) >= 6 and f[1].isdigit()}


class Terminal:
    """A tmux server of our own, running one command in a 100x30 pane."""

    def __init__(self, command_line, env):
        self.dir = tempfile.TemporaryDirectory()
        self.sock = os.path.join(self.dir.name, "tmux.sock")
        self.conf = os.path.join(self.dir.name, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write("set -g remain-on-exit on\n")  # keep the pane, and its exit status, after the end
        self.env = env
        self.tmux("new-session", "-d", "-x", "100", "-y", "30", "-s", "t", command_line)
        self.server_pid = int(self.tmux("display-message", "-p", "-t", "t", "#{pid}").strip())

    def tmux(self, *args):
        return run_command(["tmux", "-S", self.sock, "-f", self.conf, *args], "tmux " + args[0], env=self.env,
                           capture_output=True, text=True, check=True).stdout

    def type(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "t")

    def wait_for(self, text, timeout=10):
        def shown():
            s = self.screen()
            return s if text in s else None
        try:
            return wait_until(shown, timeout, "never shown: %r" % text, every=0.05)
        except TimedOut as e:
            raise TimedOut("%s\n%s" % (e, self.screen())) from None

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "-t", "t", "#{pane_pid}"))

    def command_pid(self):
        """The program's process: the pane's own, or the one its shell runs
        when there is shell text after the program."""
        pane = self.pane_pid()
        if os.path.basename(os.readlink("/proc/%d/exe" % pane)) not in ("sh", "dash", "bash"):
            return pane

        def child():
            with open("/proc/%d/task/%d/children" % (pane, pane)) as f:
                pids = f.read().split()
            return int(pids[0]) if pids else None
        return wait_until(child, 10, "the pane's shell runs no command")

    def ended(self, timeout=10):
        """How the command ended: (exit status, signal), once it has."""
        def how():
            dead, status, sig, pid = self.tmux("display-message", "-p", "-t", "t",
                                               "#{pane_dead} #{pane_dead_status} #{pane_dead_signal} "
                                               "#{pane_pid}").split(" ")
            if dead != "1":
                return None
            if status.strip() or sig.strip():
                return (int(status) if status.strip() else None, int(sig) if sig.strip() else None)
            # tmux marks the pane dead on the terminal's end-of-file, and now
            # and then never collects the exit status after it; the kernel
            # still holds it while the process is a zombie.
            return zombie_status(int(pid))
        return wait_until(how, timeout, "the command did not end", every=0.05)

    def last_line(self):
        return [line for line in self.screen().splitlines() if line.strip()][-1]

    def stop(self):
        try:
            os.kill(self.server_pid, 15)
        except ProcessLookupError:
            pass
        self.dir.cleanup()


def ripples_in_terminal(test, binary, then="", args=ONE_TO_ONE):
    """The program in a terminal, drawing on an X server of its own, with a
    HOME of its own; `then` is shell text to run after it ends. Both are
    stopped when the test ends."""
    x = Xvfb()
    test.addCleanup(x.stop)
    home = tempfile.TemporaryDirectory()
    test.addCleanup(home.cleanup)
    term = Terminal(" ".join(shlex.quote(a) for a in command(binary, args)) + then, dict(x.env, HOME=home.name))
    test.addCleanup(term.stop)
    return x, term


# The dialogue as it is written: the count's question, then five questions a
# wave, each ending in the blank after its colon.
COUNT_PROMPT = "How many waves would you like ? "
WAVE_PROMPTS = [
    "Enter the amplitude : (0 to 200) eg. 50 : ",
    "Enter the frequency : (0 to 50) eg. 5 : ",
    "Enter the wavespeed : (-20 to 20  NOT 0) eg. 2 : ",
    "Enter the X position of the wave : (0 to 320) eg. 160 : ",
    "Enter the Y position of the wave : (0 to 200) eg. 100 : ",
]


def asked(n):
    """Everything the dialogue writes when it asks for n waves."""
    return COUNT_PROMPT + "".join("Enter some information about wave number : %d\n" % (i + 1) + "".join(WAVE_PROMPTS)
                                  for i in range(n))


def frame_shown(test, found):
    """The one frame number a picture matched (frames_matching's list).
    Frames 0 and 1 are the same picture where the wrap length is whole:
    the first advance takes an offset of 0 to the wrap length itself,
    which folds back onto the same samples. So a pause that early, as when
    the first frame's build-up on the screen was taken for motion, matches
    both: it counts as frame 1."""
    if found == [0, 1]:
        return 1
    test.assertEqual(len(found), 1, found)
    return found[0]


# The exit status of a suite that passed with tests skipped: CTest's
# SKIP_RETURN_CODE for every Python suite (tests/CMakeLists.txt).
SKIPPED = 77

# A case that does not apply to the build under test (the sanitizers'
# build, a program run under an emulator) is skipped with this mark: unlike
# what the machine lacks, it does not make the suite's run count as skipped.
NOT_FOR_THIS_BUILD = "not for this build: "


# A row of a table left out because another row was asked for by name.
NOT_ASKED = "not the row asked for"


def not_for_this_build(test, why):
    test.skipTest(NOT_FOR_THIS_BUILD + why)


# The rows asked for by name, {test id: [row, ...]}: a table's row is run
# alone as `MODULE.Class.test[row]`, where row is its subTest's message
# ("count_zero") or some of its parameters ("wm=Openbox,pointer_on=1").
# A table whose rows are entered with a StopAtTimeout guard
# (`with self.subTest(...), guard:`) leaves out the others.
_rows_asked = {}
_row_left_out = [False]
_sub_test = unittest.TestCase.subTest


def row_asked(asked, msg, params):
    """Whether a row of this message and these parameters is the one asked."""
    if msg is not None and asked == str(msg):
        return True
    pairs = [pair.split("=", 1) for pair in asked.split(",")]
    return all(len(pair) == 2 and pair[0] in params and str(params[pair[0]]) == pair[1] for pair in pairs)


def _selecting_sub_test(self, msg=None, **params):
    asked = _rows_asked.get(self.id())
    _row_left_out[0] = asked is not None and not any(row_asked(a, msg, params) for a in asked)
    return _sub_test(self, msg, **params) if msg is not None else _sub_test(self, **params)


def split_rows(names):
    """The names unittest takes, the rows asked for noted aside."""
    plain = []
    for name in names:
        m = re.fullmatch(r"(.+?)\[(.*)\]", name)
        if m:
            _rows_asked.setdefault(m.group(1), []).append(m.group(2))
            name = m.group(1)
        if name not in plain:
            plain.append(name)
    if _rows_asked:
        unittest.TestCase.subTest = _selecting_sub_test
    return plain


def run_suites(names):
    """Runs test modules (or tests in them) as `python3 -m unittest -v`
    does. A run that passed but skipped tests (a compositor, Xorg's dummy
    driver, unshare or a browser that cannot run here) ends with SKIPPED
    and names each skip and its reason last, so that CTest reports it as
    skipped, not passed; cases that do not apply to the build under test
    (`not_for_this_build`) are named but do not count. Cases skipped after
    an earlier one timed out only follow a failure, and a failure ends
    with 1."""
    result = unittest.main(module=None, argv=["harness"] + split_rows(names), verbosity=2, exit=False).result
    if not result.wasSuccessful():
        return 1
    skipped = [(test, reason) for test, reason in result.skipped if reason != NOT_ASKED]
    for test, reason in skipped:
        print("skipped: %s: %s" % (test.id(), reason))
    missing = [reason for _, reason in skipped if not reason.startswith(NOT_FOR_THIS_BUILD)]
    return SKIPPED if missing else 0


if __name__ == "__main__":
    # The suites' own `import harness` is another module than this __main__:
    # run them from that one, whose rows asked for their guards see.
    import harness
    sys.exit(harness.run_suites(sys.argv[1:]))
