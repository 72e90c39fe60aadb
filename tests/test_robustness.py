"""Hostile starts and ends, on the real binary: signals, a lost or silent
display, closed standard streams, broken configuration files and prompts
that cannot be written. Each run ends cleanly, in time, with the status it
should."""
import os
import random
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import harness
from grab_keyboard import keyboard_free
from harness import (Ripples, Xvfb, asked, ripples_in_terminal, viewable_window, wait_for_end, wait_until,
                     wait_until_reading_standard_input)


# Every signal whose default action ends the process and that another
# program (a closed terminal, a shell's kill, a resource limit) may send.
ENDING_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGHUP, signal.SIGPIPE, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF)

# The other signals whose default action ends the process, when another
# process sends them: a power failure, asynchronous input, a coprocessor's
# stack fault, a bad system call, a trap, a bus error, and every real-time
# signal.
OTHER_ENDING_SIGNALS = (signal.SIGPWR, signal.SIGIO, signal.SIGSTKFLT, signal.SIGSYS, signal.SIGTRAP,
                        signal.SIGBUS) + tuple(range(signal.SIGRTMIN, signal.SIGRTMAX + 1))

ANSWERS = "1 50 5 2 160 100"


def signal_name(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return "SIGRTMIN+%d" % (sig - signal.SIGRTMIN)


class Signals(unittest.TestCase):
    def test_signal_while_animating_shuts_down_and_ends_by_it(self):
        guard = harness.StopAtTimeout()
        x = Xvfb()
        self.addCleanup(x.stop)
        for sig in ENDING_SIGNALS + OTHER_ENDING_SIGNALS:
            with self.subTest(signal_name(sig)), guard, Ripples(harness.BINARY, ANSWERS, x=x) as r:
                r.wait_for_window()
                r.wait_until_moving(r.drawn_grey())
                self.assertTrue(r.segments(), "the picture has no shared memory to check")
                r.proc.send_signal(sig)
                self.assertEqual(r.wait(timeout=20), -sig)
                self.assertEqual(r.stderr(), "ripples: shutting down on signal %d\n" % sig)
                self.assertEqual(r.stdout(), asked(1))  # pending prompts still written
                self.assertIsNone(viewable_window(x), "the window is still there")
                r.wait_until_no_segments()

    def test_killed_leaves_no_shared_memory(self):
        r = Ripples(harness.BINARY, "1 50 5 2 160 100")
        self.addCleanup(r.stop)
        r.wait_for_window()
        r.drawn_grey()
        # Marked for removal as soon as the X server has attached it, and
        # open to its owner alone.
        segments = r.segments()
        self.assertTrue(segments, "the picture has no shared memory to check")
        for perms, status in segments.values():
            self.assertEqual((perms, status), ("600", "dest"))
        r.proc.kill()
        self.assertEqual(r.wait(timeout=10), -signal.SIGKILL)
        r.wait_until_no_segments()

    def test_lost_display_ends_with_status_1_and_one_line(self):
        guard = harness.StopAtTimeout()
        for delay in (0.3, 0.6, 0.9):  # the display goes at different points of a frame
            with (self.subTest(delay), guard,
                  Ripples(harness.BINARY, "3 50 5 2 160 100 40 7 -3 10 10 30 3 1.5 300 190") as r):
                r.wait_for_window()
                time.sleep(delay)
                r.x.proc.kill()
                self.assertEqual(r.wait(timeout=20), 1)
                self.assertEqual(r.stderr(), "ripples: lost the connection to the X display\n")
                r.wait_until_no_segments()

    def test_ctrl_c_in_the_dialogue(self):
        _, t = ripples_in_terminal(self, harness.BINARY)
        t.wait_for("How many waves would you like ?")
        t.type("2", "Enter")
        t.wait_for("Enter the amplitude")
        t.type("C-c")
        self.assertEqual(t.ended(), (None, signal.SIGINT))
        self.assertIn("Shutting down Allegro due to signal #2", t.screen())

    def test_stop_signals_while_the_dialogue_waits_always_end_by_them(self):
        # Allegro's background thread holds its X lock now and then; a
        # signal that lands then must end the run the same way.
        x = Xvfb()
        self.addCleanup(x.stop)
        guard = harness.StopAtTimeout()
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGQUIT):
            for _ in range(15):
                with self.subTest(sig.name), guard:
                    proc = subprocess.Popen(harness.command(harness.BINARY), stdin=subprocess.PIPE,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=x.env)
                    self.addCleanup(proc.stdin.close)
                    self.addCleanup(proc.stderr.close)
                    wait_until_reading_standard_input(proc.pid, harness.BINARY)
                    proc.send_signal(sig)
                    self.assertEqual(wait_for_end(proc, timeout=20), -sig)
                    self.assertEqual(harness.program_stderr(proc.stderr.read().decode("latin-1")),
                                     "Shutting down Allegro due to signal #%d\n" % sig)

    def test_early_signals_end_by_them(self):
        # Allegro sets itself up with its own handlers in place and, in
        # places, its X lock held, where its handler aborts: a signal in
        # the first milliseconds ends the run by that signal all the same,
        # before main (no notice) or after Allegro's set-up (its notice).
        x = Xvfb()
        self.addCleanup(x.stop)
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        seed = random.randrange(1 << 30)
        chance = random.Random(seed)
        guard = harness.StopAtTimeout()
        for run in range(20):
            sig = chance.choice((signal.SIGINT, signal.SIGTERM, signal.SIGQUIT))
            delay = chance.uniform(0.002, 0.012)
            with self.subTest(seed=seed, run=run, signal=sig.name, ms=round(delay * 1000, 1)), guard:
                proc = subprocess.Popen(harness.command(harness.BINARY), stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        env=dict(x.env, HOME=home.name), cwd=home.name)
                self.addCleanup(proc.stdin.close)
                self.addCleanup(proc.stderr.close)
                time.sleep(delay)
                proc.send_signal(sig)
                status = wait_for_end(proc, timeout=20)
                err = harness.program_stderr(proc.stderr.read().decode("latin-1"))
                self.assertEqual(status, -sig, err)
                self.assertIn(err, ("", "Shutting down Allegro due to signal #%d\n" % sig))

    def test_the_first_of_two_ending_signals_counts(self):
        x = Xvfb()
        self.addCleanup(x.stop)
        guard = harness.StopAtTimeout()
        for phase in ("dialogue", "picture"):
            for first, second in ((signal.SIGHUP, signal.SIGTERM), (signal.SIGTERM, signal.SIGHUP)):
                for _ in range(3):
                    with (self.subTest(phase=phase, first=first.name, second=second.name), guard,
                          Ripples(harness.BINARY, ANSWERS if phase == "picture" else None, x=x) as r):
                        if phase == "picture":
                            r.wait_for_window()
                            r.drawn_grey()
                        else:
                            wait_until_reading_standard_input(r.proc.pid, harness.BINARY)
                        r.proc.send_signal(first)
                        time.sleep(0.001)
                        r.proc.send_signal(second)
                        self.assertEqual(r.wait(timeout=20), -first, r.stderr())

    def test_a_stop_continued_at_once_goes_on(self):
        # SIGTSTP and SIGCONT 2 ms apart: as without a handler, the program
        # goes on; the stop it takes at a frame top is dropped, or already
        # undone, by the SIGCONT that came after it.
        x = Xvfb()
        self.addCleanup(x.stop)
        guard = harness.StopAtTimeout()
        for name, config in (("full screen", None), ("a window", PLAIN_WINDOW)):
            with (self.subTest(name), guard,
                  Ripples(harness.BINARY, ANSWERS, x=x, allegro_config=config, process_group=0) as r):
                r.wait_for_window()
                r.drawn_grey()
                for pair in range(5):
                    r.proc.send_signal(signal.SIGTSTP)
                    time.sleep(0.002)
                    r.proc.send_signal(signal.SIGCONT)
                    time.sleep(0.3)  # a frame top, the stop taken there, and the screen taken again
                    self.assertNotEqual(harness.proc_stat(r.proc.pid)[0], "T",
                                        "stopped by a stop already continued (pair %d)" % pair)
                r.window = None
                r.wait_for_window()
                r.wait_until_moving(r.drawn_grey())
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")

    def test_ctrl_z_at_the_terminal_gives_back_the_screen(self):
        # Typed at an interactive shell with job control, as a user does:
        # the terminal's SIGTSTP comes from the kernel, as a background
        # job's SIGTTOU does, but the program is in the foreground.
        x = Xvfb()
        self.addCleanup(x.stop)
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        answers = os.path.join(home.name, "answers")
        with open(answers, "w") as f:
            f.write(ANSWERS)
        term = harness.Terminal("bash --norc -i", dict(x.env, HOME=home.name))
        self.addCleanup(term.stop)
        term.wait_for("bash-")  # its prompt
        term.type(" ".join(shlex.quote(a) for a in harness.command(harness.BINARY)) + " < " + shlex.quote(answers),
                  "Enter")
        wait_until(lambda: viewable_window(x), 10, "no 320x200 window appeared")
        wait_until(lambda: not keyboard_free(x.display), 10, "the full screen does not hold the keyboard")
        pid = term.command_pid()
        term.type("C-z")
        wait_until(lambda: harness.proc_stat(pid)[0] == "T", 10, "Ctrl+Z did not stop ripples")
        self.assertTrue(keyboard_free(x.display), "stopped by Ctrl+Z, it holds the keyboard")
        self.assertIsNone(viewable_window(x), "stopped by Ctrl+Z, its window is still up")
        term.wait_for("Stopped")
        term.type("fg", "Enter")
        window = wait_until(lambda: viewable_window(x), 10, "after fg, the full screen did not come back")
        wait_until(lambda: not keyboard_free(x.display), 10, "after fg, the full screen does not hold the keyboard")
        x.run("xdotool", "mousemove", "--window", window, "160", "100")

        def ended():
            if os.path.exists("/proc/%d" % pid):
                harness.press(x, "Escape")
            return not os.path.exists("/proc/%d" % pid)
        wait_until(ended, 10, "Esc did not end ripples", every=0.1)
        term.type("echo status=$?", "Enter")
        term.wait_for("status=0")


class ClosedDescriptors(unittest.TestCase):
    """Standard descriptors closed by whoever started the program: no
    connection or file takes their place, so nothing hangs."""

    def test_each_closed_stream_ends_in_time(self):
        x = Xvfb()
        self.addCleanup(x.stop)
        cases = (
            # closed, how the run ends, status, what the program wrote
            ("<&-", "Esc", 0, asked(0)),  # no answers: end of input
            (">&-", "Esc", 0, ""),
            ("2>&-", "Esc", 0, asked(1)),
            (">&- 2>&-", "window destroyed", 1, ""),
            ("<&- >&- 2>&-", "Esc", 0, ""),
        )
        guard = harness.StopAtTimeout()
        for closed, end, status, stdout in cases:
            with (self.subTest(closed=closed, end=end), guard,
                  Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, closed=closed) as r):
                r.wait_for_window()
                r.drawn_grey()
                if end == "Esc":
                    self.assertEqual(r.end(), status)
                else:
                    x.run("xdotool", "windowclose", r.window)
                    self.assertEqual(r.wait(timeout=20), status)
                self.assertEqual(r.stdout(), stdout)


PLAIN_WINDOW = "[graphics]\ngfx_card = XWIN\n"

# The six bytes that made Allegro's reader spin: a six-byte form of
# UTF-8's ancestors for a character of 2^30 and more.
SPINNING = b"\xfd\xa2\x99\x80\x84\xb5"


class BrokenConfiguration(unittest.TestCase):
    """A configuration file Allegro would spin on, or one far too large:
    one line naming it, status 1, before the first question."""

    def test_one_line_and_status_1(self):
        cases = (
            # name, ~/.allegrorc, other files in HOME, environment, file named, fault
            ("spinning bytes", SPINNING, {}, {}, ".allegrorc", "not UTF-8 text (byte 0xfd at offset 0)"),
            ("a NUL", b"[graphics]\n\0gfx_card = XWIN\n", {}, {}, ".allegrorc",
             "not UTF-8 text (byte 0x00 at offset 11)"),
            ("Latin-1 text", b"# caf\xe9\n", {}, {}, ".allegrorc",
             "not UTF-8 text (byte 0xe9 at offset 5)"),
            ("a surrogate", b"#\xed\xa0\x80\n", {}, {}, ".allegrorc", "not UTF-8 text (byte 0xed at offset 1)"),
            ("too large", b"# " + b"x" * (1 << 20) + b"\n", {}, {}, ".allegrorc",
             "larger than 1 MB, too large to be a configuration"),
            ("~/allegro.cfg before ~/.allegrorc", b"", {"allegro.cfg": SPINNING}, {}, "allegro.cfg",
             "not UTF-8 text (byte 0xfd at offset 0)"),
            ("in $ALLEGRO", None, {"cfg/allegro.cfg": b"a = 1\n" + SPINNING}, {"ALLEGRO": "cfg"},
             "cfg/allegro.cfg", "not UTF-8 text (byte 0xfd at offset 6)"),
            ("the language's text file", b"[system]\nlanguage = ZZ\n", {"zztext.cfg": b"x = " + SPINNING}, {},
             "zztext.cfg", "not UTF-8 text (byte 0xfd at offset 4)"),
        )
        x = Xvfb()
        self.addCleanup(x.stop)
        guard = harness.StopAtTimeout()
        for name, rc, files, env, named, fault in cases:
            with (self.subTest(name), guard,
                  Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, allegro_config=rc, env=env, files=files) as r):
                self.assertEqual(r.wait(timeout=20), 1)
                path = os.path.join(r.home.name, named)
                if "ALLEGRO" in env:  # a relative $ALLEGRO, from the program's working directory
                    path = os.path.join(env["ALLEGRO"], os.path.basename(named))
                self.assertEqual(r.stderr(), "ripples: %s: %s\n" % (path, fault))
                self.assertEqual(r.stdout(), "")

    def test_beside_the_executable_comes_first(self):
        # Allegro reads only the first configuration it finds: a sound
        # ~/.allegrorc does not save a broken one beside the program.
        place = tempfile.TemporaryDirectory()
        self.addCleanup(place.cleanup)
        binary = os.path.join(place.name, "ripples")
        shutil.copy(harness.BINARY, binary)
        with open(os.path.join(place.name, "allegro.cfg"), "wb") as f:
            f.write(b"[graphics]\n" + SPINNING)
        r = Ripples(binary, "1 50 5 2 160 100", allegro_config=PLAIN_WINDOW)
        self.addCleanup(r.stop)
        self.assertEqual(r.wait(timeout=20), 1)
        self.assertEqual(r.stderr(), "ripples: %s/allegro.cfg: not UTF-8 text (byte 0xfd at offset 11)\n" % place.name)
        self.assertEqual(r.stdout(), "")

    def test_sound_text_runs(self):
        config = "# gr\u00fc\u00dfe, \u6ce2, \U0001f30a\n[graphics]\nvsync = 0\n".encode()
        r = Ripples(harness.BINARY, "1 50 5 2 160 100", allegro_config=config)
        self.addCleanup(r.stop)
        r.wait_for_window()
        self.assertEqual(r.end(), 0)
        self.assertEqual((r.stdout(), r.stderr()), (asked(1), ""))


class SilentServer(unittest.TestCase):
    """An X server that takes the connection and never answers it."""

    def listen(self):
        """A socket where the local X display :N would be, for a free N;
        it accepts one connection and keeps it, silent. Returns ":N" and a
        function that waits until the program has connected."""
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        number = next(n for n in range(700, 800) if not os.path.exists("/tmp/.X11-unix/X%d" % n)
                      and not os.path.exists("/tmp/.X%d-lock" % n))
        path = "/tmp/.X11-unix/X%d" % number
        server = socket.socket(socket.AF_UNIX)
        server.bind(path)
        self.addCleanup(os.unlink, path)
        self.addCleanup(server.close)
        server.listen(1)
        server.settimeout(20)
        accepted = []
        self.addCleanup(lambda: [c.close() for c, _ in accepted])
        return ":%d" % number, lambda: accepted.append(server.accept())

    def start(self, display):
        r = Ripples(harness.BINARY, "1 50 5 2 160 100", env={"DISPLAY": display})
        self.addCleanup(r.stop)
        return r

    def test_ends_after_the_deadline_with_one_line(self):
        display, connected = self.listen()
        r = self.start(display)
        connected()
        self.assertEqual(r.wait(timeout=30), 1)
        self.assertEqual(r.stderr(), "ripples: the X display %s does not answer\n" % display)
        self.assertEqual(r.stdout(), "")

    def test_ctrl_c_while_waiting_ends_by_the_interrupt(self):
        display, connected = self.listen()
        r = self.start(display)
        connected()
        time.sleep(0.5)  # into the wait for the answer
        r.proc.send_signal(signal.SIGINT)
        self.assertEqual(r.wait(timeout=20), -signal.SIGINT)
        self.assertEqual(r.stderr(), "Shutting down Allegro due to signal #2\n")


def program_pid(r):
    """The program's own pid, which a wrapper may run as its child."""
    want = [a.encode() for a in harness.command(harness.BINARY)]

    def own(pid):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                return f.read().split(b"\0")[:len(want)] == want
        except FileNotFoundError:
            return False

    def found():
        try:
            with open("/proc/%d/task/%d/children" % (r.proc.pid, r.proc.pid)) as f:
                kids = [int(c) for c in f.read().split()]
        except FileNotFoundError:
            kids = []
        return next((pid for pid in [r.proc.pid] + kids if own(pid)), None)
    return wait_until(found, 10, "the program never started")


def ignored_signals(pid):
    """The signals a process ignores, from its /proc status."""
    with open("/proc/%d/status" % pid) as f:
        mask = int(next(line for line in f if line.startswith("SigIgn:")).split()[1], 16)
    return {sig for sig in range(1, 65) if mask & (1 << (sig - 1))}


class IgnoredAtStart(unittest.TestCase):
    """A signal ignored by whoever started the program stays ignored, in
    the dialogue and in the picture, as in every Unix program."""

    def test_stays_ignored(self):
        cases = (
            # name, wrapper, the signals it ignores
            ("nohup", ["nohup"], (signal.SIGHUP,)),
            ("trap '' TERM", ["sh", "-c", 'trap "" TERM; exec "$@"', "sh"], (signal.SIGTERM,)),
            # A shell without job control starts a background job with
            # SIGINT and SIGQUIT ignored (and standard input from
            # /dev/null, unless redirected).
            ("a script's background job", ["sh", "-c", 'exec 3<&0; "$@" <&3 & wait $!', "sh"],
             (signal.SIGINT, signal.SIGQUIT)),
        )
        x = Xvfb()
        self.addCleanup(x.stop)
        guard = harness.StopAtTimeout()
        for name, wrapper, ignored in cases:
            for phase in ("dialogue", "picture"):
                with self.subTest(name, phase=phase), guard, Ripples(harness.BINARY, None, x=x, wrapper=wrapper) as r:
                    pid = program_pid(r)
                    self.addCleanup(stop_pid, pid)
                    if phase == "picture":
                        r.answer(ANSWERS)
                        r.wait_for_window()
                        r.drawn_grey()
                    else:
                        wait_until_reading_standard_input(pid, harness.BINARY)
                    for sig in ignored:
                        os.kill(pid, sig)
                    time.sleep(0.5)
                    self.assertIsNone(r.proc.poll(), "ended by a signal ignored at start: " + r.stderr())
                    self.assertLessEqual(set(ignored), ignored_signals(pid), "a signal ignored at start is caught")
                    if phase == "dialogue":
                        r.answer(ANSWERS)
                        r.wait_for_window()
                    r.wait_until_moving(r.drawn_grey())
                    self.assertEqual(r.end(), 0)
                    self.assertEqual((r.stdout(), r.stderr()), (asked(1), ""))


def stop_pid(pid):
    """Kill the program a wrapper ran, if it is still the program."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            if f.read().split(b"\0")[0] != os.path.abspath(harness.command(harness.BINARY)[0]).encode():
                return
        os.kill(pid, signal.SIGKILL)
    except (FileNotFoundError, ProcessLookupError):
        pass


class PausedServer(unittest.TestCase):
    """An X server that stops answering while the picture runs (kill
    -STOP): an ending signal ends the run all the same, within seconds."""

    def test_an_ending_signal_ends_it_by_that_signal(self):
        guard = harness.StopAtTimeout()
        for name, args in (("full screen", harness.ONE_TO_ONE), ("window", ("--window",))):
            with self.subTest(name), guard, Ripples(harness.BINARY, ANSWERS, args=args) as r:
                r.wait_for_window()
                r.drawn_grey()
                os.kill(r.x.proc.pid, signal.SIGSTOP)
                try:
                    time.sleep(0.1)  # the program now waits on the server
                    r.proc.send_signal(signal.SIGTERM)
                    self.assertEqual(r.wait(timeout=10), -signal.SIGTERM)
                    self.assertEqual(r.stderr(), "ripples: the X display does not answer; shutting down on signal 15\n")
                finally:
                    os.kill(r.x.proc.pid, signal.SIGCONT)
                # Once it goes on, the server drops the window and the
                # grabs with the connection.
                wait_until(lambda: viewable_window(r.x) is None, 10, "the window stayed after the end")
                self.assertTrue(keyboard_free(r.x.display), "the keyboard stayed grabbed after the end")
                r.wait_until_no_segments()


FALLBACK = "ripples: the window manager gave no full screen; showing a window instead\n"


class SilentWindowManager(unittest.TestCase):
    """A window manager that offers the full screen and never grants it:
    the program waits for its answer, but a signal does not wait."""

    def test_a_signal_during_the_wait_takes_effect_at_once(self):
        x = Xvfb()
        self.addCleanup(x.stop)
        wm = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "silent_wm.py")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=x.env)
        self.addCleanup(harness.stop_process, wm)
        self.addCleanup(wm.stdin.close)
        self.addCleanup(wm.stdout.close)
        self.assertEqual(wm.stdout.readline(), b"ready\n")
        guard = harness.StopAtTimeout()
        for sig in (signal.SIGTERM, signal.SIGTSTP):
            with self.subTest(sig.name), guard, Ripples(harness.BINARY, ANSWERS, x=x, args=(), process_group=0) as r:
                # The scaled full screen of a 640x480 screen, asked of the
                # window manager and waiting for its grant.
                wait_until(lambda: viewable_window(x, "640x400"), 10, "no full-screen window was asked for")
                time.sleep(0.5)
                r.proc.send_signal(sig)
                if sig == signal.SIGTERM:
                    self.assertEqual(r.wait(timeout=10), -sig)
                    self.assertEqual(r.stderr(), "ripples: shutting down on signal 15\n")
                    continue
                wait_until(lambda: harness.proc_stat(r.proc.pid)[0] == "T", 10, "ripples did not stop")
                self.assertEqual(r.stderr(), "", "the stop waited out the window manager's answer")
                r.proc.send_signal(signal.SIGCONT)
                wait_until(lambda: r.stderr() == FALLBACK, 10, "continued, the wait did not end in a window")
                r.wait_for_window()
                r.drawn_grey()
                self.assertEqual(r.end(), 0)


class UnwrittenPrompts(unittest.TestCase):
    """Questions that could not be written are a failure, reported before
    the screen opens."""

    def test_one_line_status_1_and_no_window(self):
        x = Xvfb()
        self.addCleanup(x.stop)

        def full():
            return open("/dev/full", "wb")

        def broken_pipe():
            r, w = os.pipe()
            os.close(r)
            return os.fdopen(w, "wb")
        guard = harness.StopAtTimeout()
        for name, output in (("standard output full", full), ("standard output a broken pipe", broken_pipe)):
            with self.subTest(name), guard:
                with output() as out:
                    proc = subprocess.Popen(harness.command(harness.BINARY), stdin=subprocess.PIPE, stdout=out,
                                            stderr=subprocess.PIPE, env=x.env)
                self.addCleanup(proc.stderr.close)
                proc.stdin.write(b"1 50 5 2 160 100")
                proc.stdin.close()
                self.assertEqual(wait_for_end(proc, timeout=20), 1)
                err = harness.program_stderr(proc.stderr.read().decode("latin-1"))
                self.assertEqual(err, "ripples: cannot write the questions to standard output\n")
                self.assertIsNone(viewable_window(x))

if __name__ == "__main__":
    unittest.main()
