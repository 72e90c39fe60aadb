"""Hostile starts and ends, on the real binary: signals, a lost or silent
display, closed standard streams, broken configuration files and prompts
that cannot be written. Each run ends cleanly, in time, with the status it
should."""
import os
import random
import shlex
import shutil
import signal
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import harness
from grab_keyboard import keyboard_free
from harness import (Ripples, Xvfb, asked, ripples_in_terminal, shared_segments, viewable_window, wait_for_end,
                     wait_until, wait_until_reading_standard_input)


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


def signal_pending(pid, sig):
    """Whether a signal waits, sent to the process and not yet taken."""
    with open("/proc/%d/status" % pid) as f:
        fields = dict(line.rstrip("\n").split(":\t", 1) for line in f if ":\t" in line)
    return bool((int(fields["ShdPnd"], 16) | int(fields["SigPnd"], 16)) >> (sig - 1) & 1)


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
                        # Two signals pending at once are taken lowest number
                        # first, whatever order they came in: the second is
                        # sent once the first has been taken.
                        wait_until(lambda: not signal_pending(r.proc.pid, first), 10,
                                   "the first signal was never taken")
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

    def test_a_continue_inside_the_stops_handler_goes_on(self):
        # The two orders a busy machine can give: the stop's handler entered
        # and not yet run on when SIGCONT comes. gdb holds the program at the
        # handler's first instruction while SIGCONT is sent, and lets both go.
        if harness.EMULATOR:
            harness.not_for_this_build(self, "gdb would hold the emulator, not the program")
        if shutil.which("gdb") is None:
            self.skipTest("gdb is not installed")
        x = Xvfb()
        self.addCleanup(x.stop)
        with Ripples(harness.BINARY, ANSWERS, x=x, args=["--window"], process_group=0) as r:
            r.wait_for_window()
            shown = r.drawn_grey()
            pid = str(r.proc.pid)
            debugger = harness.run_command(
                ["gdb", "-q", "-nx", "-batch", "-p", pid, "-ex", "handle SIGTSTP SIGCONT nostop noprint pass",
                 "-ex", "break on_stop_signal", "-ex", "shell kill -TSTP " + pid, "-ex", "continue",
                 "-ex", "shell kill -CONT " + pid, "-ex", "delete", "-ex", "detach"],
                "gdb", timeout=30, capture_output=True, text=True)
            self.assertIn("Breakpoint 1,", debugger.stdout, "gdb did not hold the stop's handler: "
                          + debugger.stdout + debugger.stderr)
            time.sleep(0.5)  # the loop's next frame top, where a stop noted is taken
            self.assertNotEqual(harness.proc_stat(r.proc.pid)[0], "T", "stopped by a stop already continued")
            r.wait_until_moving(shown)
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
SPINNING_TEXT = b"x = " + SPINNING + b"\n"
# The language's text file Allegro reads for "language = zz".
ZZ = {"zztext.cfg": SPINNING_TEXT}


def fifo(path):
    os.mkfifo(path)


def link_to(target):
    return lambda path: os.symlink(target, path)


def long_home(length):
    """A private directory whose path is `length` characters long, made
    here; (its path, a function that removes it)."""
    base = tempfile.mkdtemp()
    path = os.path.join(base, "h" * (length - len(base) - 1))
    os.mkdir(path)
    return path, lambda: shutil.rmtree(base)


class Configuration(unittest.TestCase):
    """Whatever bytes the configuration files hold, and wherever and however
    Allegro finds them, it reads them to the end: the run goes on to the
    picture. Each case is a way in which bytes Allegro's reader spun on once
    reach it (Allegro's own lookup and line splitting), or a file that is no
    regular file."""

    def test_every_file_read_to_its_end(self):
        x = Xvfb()
        self.addCleanup(x.stop)
        over_255, remove = long_home(245)  # Allegro's 256-byte path reads ~/allegro.c
        self.addCleanup(remove)
        with open(os.path.join(over_255, "allegro.c"), "wb") as f:
            f.write(SPINNING_TEXT)
        non_ascii, remove = long_home(40)
        self.addCleanup(remove)
        non_ascii = non_ascii.rstrip("h") + "\u00e9"
        os.mkdir(non_ascii)
        with open(os.path.join(non_ascii, ".allegrorc"), "wb") as f:
            f.write(SPINNING_TEXT)
        sysfs = next((f for f in ("/sys/kernel/mm/transparent_hugepage/enabled", "/sys/devices/system/cpu/online")
                      if os.path.exists(f)), None)
        cases = (
            # name, ~/.allegrorc, other files in HOME (the working directory), environment
            ("spinning bytes", SPINNING_TEXT, {}, {}),
            ("a NUL", b"[graphics]\n\0gfx_card = XWIN\n", {}, {}),
            ("Latin-1 text", b"# caf\xe9\n", {}, {}),
            ("a surrogate", b"#\xed\xa0\x80\n", {}, {}),
            ("larger than 1 MB", b"# " + b"x" * (1 << 20) + b"\n" + SPINNING_TEXT, {}, {}),
            ("~/allegro.cfg before ~/.allegrorc", b"", {"allegro.cfg": SPINNING_TEXT}, {}),
            ("in $ALLEGRO", None, {"cfg/allegro.cfg": b"a = 1\n" + SPINNING_TEXT}, {"ALLEGRO": "cfg"}),
            ("the language's text file", b"[system]\nlanguage = ZZ\n", ZZ, {}),
            # Allegro's own reading, where it differs from a line-by-line guess.
            ("the first of two language keys", b"[system]\nlanguage = zz\nlanguage = en\n", ZZ, {}),
            ("CR line ends", b"[system]\rlanguage = zz\r", ZZ, {}),
            ("a form feed after the name", b"[system]\nlanguage\f= zz\n", ZZ, {}),
            ("a vertical tab after the name", b"[system]\nlanguage\v= zz\n", ZZ, {}),
            ("U+3000 after the name", "[system]\nlanguage\u3000= zz\n".encode(), ZZ, {}),
            ("a section without ]", b"[system]\n[graphics\nlanguage = zz\n", ZZ, {}),
            ("a path as the language", b"[system]\nlanguage = dir/zz\n", {"dir/zz": SPINNING_TEXT}, {}),
            ("a backslash in the language", b"[system]\nlanguage = a\\b\n", {"a\\b": SPINNING_TEXT}, {}),
            ("a language ending in a dot", b"[system]\nlanguage = zz.\n", {"zz.text.cfg": SPINNING_TEXT}, {}),
            ("a line longer than 4096 bytes", b"[system]\n" + b"x" * 4095 + b"[graphics]\nlanguage = zz\n",
             ZZ, {}),
            ("a 200-character language", b"[system]\nlanguage = " + b"z" * 200 + b"\n",
             {"z" * 127: SPINNING_TEXT}, {}),
            ("a 245-character HOME", None, {}, {"HOME": over_255}),
            ("a non-ASCII $ALLEGRO", SPINNING_TEXT, {"cfg\u00e9/allegro.cfg": b"# sound\n"},
             {"ALLEGRO": "cfg\u00e9"}),
            ("a non-ASCII HOME", None, {}, {"HOME": non_ascii}),
            # Files that are no regular files: never waited on, never read for ever.
            ("a FIFO as ~/.allegrorc", fifo, {}, {}),
            ("a FIFO as ~/allegro.cfg", None, {"allegro.cfg": fifo}, {}),
            ("a FIFO in $ALLEGRO", None, {"cfg/allegro.cfg": fifo}, {"ALLEGRO": "cfg"}),
            ("a FIFO as the language's text file", b"[system]\nlanguage = zz\n", {"zztext.cfg": fifo}, {}),
            ("~/.allegrorc a link to /dev/zero", link_to("/dev/zero"), {}, {}),
            ("~/.allegrorc a link to /dev/urandom", link_to("/dev/urandom"), {}, {}),
        ) + ((("~/.allegrorc a link to a sysfs file", link_to(sysfs), {}, {}),) if sysfs else ())
        guard = harness.StopAtTimeout()
        for name, rc, files, env in cases:
            if callable(rc):
                files, rc = dict(files, **{".allegrorc": rc}), None
            with (self.subTest(name), guard,
                  Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, allegro_config=rc, env=env, files=files) as r):
                r.wait_for_window()
                self.assertEqual(r.end(), 0)
                self.assertEqual((r.stdout(), r.stderr()), (asked(1), ""))

    def test_beside_the_executable(self):
        place = tempfile.TemporaryDirectory()
        self.addCleanup(place.cleanup)
        binary = os.path.join(place.name, "ripples")
        shutil.copy(harness.BINARY, binary)
        with open(os.path.join(place.name, "allegro.cfg"), "wb") as f:
            f.write(b"[graphics]\n" + SPINNING_TEXT)
        r = Ripples(binary, "1 50 5 2 160 100", allegro_config=PLAIN_WINDOW)
        self.addCleanup(r.stop)
        r.wait_for_window()
        self.assertEqual(r.end(), 0)
        self.assertEqual((r.stdout(), r.stderr()), (asked(1), ""))

    def test_driver_name_printed_as_text(self):
        # An entry's value as a terminal shows it: controls escaped, the
        # rest as the UTF-8 it was written in.
        config = b"[graphics]\ngfx_card = \x1b]0;x\x07\xc3\xa9\xc2\x9b\n"
        r = Ripples(harness.BINARY, "1 50 5 2 160 100", allegro_config=config)
        self.addCleanup(r.stop)
        r.wait_for_window()
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr().encode("latin-1").decode(),
                         "ripples: the Allegro configuration names an unknown graphics driver "
                         "'\\x1b]0;x\\x07\u00e9\\xc2\\x9b' (gfx_card); ignored\n")

    def test_a_large_graphics_section(self):
        # 200,000 entries where the driver is looked for: the picture comes
        # as with a small file (the driver check walks the section a fixed
        # number of times; a listing of its entries grows as their square).
        config = b"[graphics]\n" + b"".join(b"gfx_card_%d = 0\n" % i for i in range(200000))
        r = Ripples(harness.BINARY, "1 50 5 2 160 100", allegro_config=config)
        self.addCleanup(r.stop)
        r.wait_for_window(timeout=20)
        self.assertEqual(r.end(), 0)
        self.assertEqual((r.stdout(), r.stderr()), (asked(1), ""))

    def test_key_numbers_past_allegros_table(self):
        # Escape is X keycode 9 on Xvfb; an entry Allegro cannot hold reads
        # as absent, so Escape stays Escape and ends the run.
        past = "no key of Allegro's (1 to 126); ignored"
        cases = (
            ("far past it", b"keycode9 = 2000000000\n", "keycode9 = 2000000000 names " + past),
            ("past it", b"keycode9 = 5000\n", "keycode9 = 5000 names " + past),
            ("just past it", b"keycode9 = 127\n", "keycode9 = 127 names " + past),
            ("every keycode", b"".join(b"keycode%d = 2000000000\n" % k for k in range(8, 256)),
             "keycode8 = 2000000000 names " + past + ", as are 247 more"),
        )
        guard = harness.StopAtTimeout()
        for name, entries, said in cases:
            with (self.subTest(name), guard,
                  Ripples(harness.BINARY, "1 50 5 2 160 100", allegro_config=b"[xkeymap]\n" + entries) as r):
                r.wait_for_window()
                self.assertEqual(r.end(), 0, r.stderr())
                self.assertEqual(r.stderr(), "ripples: the Allegro configuration's [xkeymap] %s\n" % said)

    def test_a_system_driver_without_a_display(self):
        guard = harness.StopAtTimeout()
        for system in ("NONE", "ZZZZ"):
            with (self.subTest(system), guard,
                  Ripples(harness.BINARY, "1 50 5 2 160 100", allegro_config="[system]\nsystem = %s\n" % system)
                  as r):
                self.assertEqual(r.wait(timeout=10), 1, r.stderr())
                self.assertEqual((r.stdout(), r.stderr()), (
                    "", "ripples: the Allegro configuration's [system] system = '%s' names no driver that opens "
                    "an X display\n" % system))

    def test_sound_text_runs(self):
        config = "# gr\u00fc\u00dfe, \u6ce2, \U0001f30a\n[graphics]\nvsync = 0\n".encode()
        r = Ripples(harness.BINARY, "1 50 5 2 160 100", allegro_config=config)
        self.addCleanup(r.stop)
        r.wait_for_window()
        self.assertEqual(r.end(), 0)
        self.assertEqual((r.stdout(), r.stderr()), (asked(1), ""))


def desktop_helpers():
    """openbox and the scaled suite's reads of the screen, imported when
    used: test_desktops imports this module."""
    from test_desktops import Openbox
    from test_scaled import claim_ewmh_full_screen, viewable_size, window_named_ripples
    return Openbox, claim_ewmh_full_screen, viewable_size, window_named_ripples


class DeadWindowManager(unittest.TestCase):
    """A window manager's name left on the root window after it died, or set
    there by any client for a window that does not exist: no window manager,
    so Allegro's own full screen, at start and on Alt+Enter."""

    def server(self):
        x = Xvfb()
        self.addCleanup(x.stop)
        # Another client stays connected, as on a desktop, so that the server
        # keeps the root window's properties when the manager's connection
        # goes.
        spy = subprocess.Popen(["xprop", "-root", "-spy"], env=x.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        self.addCleanup(harness.stop_process, spy)
        return x

    def dead_manager(self, x, sig):
        Openbox = desktop_helpers()[0]
        manager = Openbox(x)
        self.addCleanup(manager.stop)
        check = x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout
        manager.proc.send_signal(sig)
        wait_for_end(manager.proc, timeout=10)
        self.assertEqual(x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout, check,
                         "the manager's name went with it: nothing left to test")

    def test_full_screen_of_its_own_at_start(self):
        _, claim_ewmh_full_screen, viewable_size, _ = desktop_helpers()
        guard = harness.StopAtTimeout()
        for name in ("killed by SIGTERM", "killed by SIGKILL", "a bogus id set by a client"):
            with self.subTest(name), guard:
                x = self.server()
                if name.startswith("killed"):
                    self.dead_manager(x, signal.SIGTERM if "TERM" in name else signal.SIGKILL)
                else:
                    claim_ewmh_full_screen(x.display, check_window=0x3ffffff1)
                with Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, args=[]) as r:
                    viewable_size(x, "640x480")
                    self.assertEqual(r.end(), 0)
                    self.assertEqual((r.stdout(), r.stderr()), (asked(1), ""))
                x.stop()

    def test_alt_enter_after_the_manager_died(self):
        Openbox, _, viewable_size, window_named_ripples = desktop_helpers()
        x = self.server()
        manager = Openbox(x)
        self.addCleanup(manager.stop)
        r = Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, args=["--window"])
        self.addCleanup(r.stop)
        window_named_ripples(x)
        manager.proc.kill()
        wait_for_end(manager.proc, timeout=10)
        window = window_named_ripples(x)
        x.run("xdotool", "windowfocus", "--sync", window)
        r.press("alt+Return")
        viewable_size(x, "640x480")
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

        def connected():
            """Until the program has sent its set-up request: from then on
            it waits for the answer. Returns the time it was seen."""
            accepted.append(server.accept())
            conn = accepted[-1][0]
            conn.settimeout(20)
            got = b""
            while len(got) < 12:  # the request's fixed part
                more = conn.recv(12 - len(got))
                self.assertTrue(more, "ripples closed the connection before its set-up request")
                got += more
            return time.monotonic()
        return ":%d" % number, connected

    def start(self, display):
        r = Ripples(harness.BINARY, "1 50 5 2 160 100", env={"DISPLAY": display})
        self.addCleanup(r.stop)
        return r

    def test_ends_after_the_deadline_with_one_line(self):
        display, connected = self.listen()
        r = self.start(display)
        asked = connected()
        self.assertEqual(r.wait(timeout=30), 1)
        waited = time.monotonic() - asked
        # Ten seconds from the connection: a slow server is given that long.
        self.assertTrue(9.5 < waited < 12, "gave up after %.1f s, not 10" % waited)
        self.assertEqual(r.stderr(), "ripples: the X display %s does not answer\n" % display)
        self.assertEqual(r.stdout(), "")

    def test_ctrl_c_while_waiting_ends_by_the_interrupt(self):
        display, connected = self.listen()
        r = self.start(display)
        connected()
        r.proc.send_signal(signal.SIGINT)
        self.assertEqual(r.wait(timeout=20), -signal.SIGINT)
        self.assertEqual(r.stderr(), "Shutting down Allegro due to signal #2\n")


class AuthorityFile(unittest.TestCase):
    """An X authority file that Xlib would wait on for ever, or read without
    end: said at once, before the display is blamed."""

    def test_one_line_at_once(self):
        place = tempfile.TemporaryDirectory()
        self.addCleanup(place.cleanup)
        fifo_path = os.path.join(place.name, "auth")
        os.mkfifo(fifo_path)
        x = Xvfb()
        self.addCleanup(x.stop)
        guard = harness.StopAtTimeout()
        for path, kind in ((fifo_path, "a FIFO"), ("/dev/zero", "a character device"),
                           ("/dev/urandom", "a character device")):
            with (self.subTest(path), guard,
                  Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, env={"XAUTHORITY": path}) as r):
                # At once: well inside the 10 s the connection is given.
                self.assertEqual(r.wait(timeout=5), 1, r.stderr())
                self.assertEqual((r.stdout(), r.stderr()), (
                    "", "ripples: the X authority file %s is %s, not a file Xlib can read\n" % (path, kind)))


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


class HeldUpEnd(unittest.TestCase):
    """An ending signal while something other than the X display holds the
    run up: Allegro's keyboard reads its [xkeymap] entries one lookup at a
    time, each a walk through a configuration of two million entries."""

    def test_the_display_is_not_blamed(self):
        config = b"[many]\n" + b"".join(b"e%d = 1\n" % i for i in range(2000000))
        r = Ripples(harness.BINARY, None, allegro_config=config)
        self.addCleanup(r.stop)
        wait_until_reading_standard_input(r.proc.pid, harness.BINARY, timeout=60)
        threads = len(os.listdir("/proc/%d/task" % r.proc.pid))
        r.answer(ANSWERS)
        wait_until(lambda: r.stdout() == asked(1), 10, "the questions were not all written")
        # Past the dialogue, whose own handling of a signal is Allegro's: the
        # thread that bounds the end has started, and the walk is under way.
        wait_until(lambda: len(os.listdir("/proc/%d/task" % r.proc.pid)) > threads, 10,
                   "the run never got past its dialogue")
        r.proc.send_signal(signal.SIGTERM)
        self.assertEqual(r.wait(timeout=20), -signal.SIGTERM)
        self.assertEqual(r.stderr(), "ripples: the run did not come to its end in 2 s, though the X display answers; "
                         "shutting down on signal 15\n")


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



HELD = "ripples: another program holds the keyboard, which the full screen needs; --window does not\n"


class HeldKeyboard(unittest.TestCase):
    """Another client holding the keyboard (an open menu, a screen locker)
    when the full screen takes it: waited for about a second, then one
    line naming it, status 1, in every full-screen presentation."""

    PRESENTATIONS = ([], ["--scale", "1"], ["--fullscreen", "--scale", "1"])

    def hold(self, x):
        """A client that holds the keyboard; it gives it back when its
        standard input is closed."""
        holder = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "grab_keyboard.py"),
                                   x.display], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=x.env)
        self.addCleanup(harness.stop_process, holder)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.stdin.close)
        if not select.select([holder.stdout], [], [], 10)[0] or holder.stdout.readline() != b"held\n":
            self.fail("the test's client could not take the keyboard")
        return holder

    def release(self, holder):
        holder.stdin.close()
        wait_for_end(holder, timeout=10)

    def at_the_grab(self, r):
        """Until the questions are all asked: the full screen comes next."""
        harness.wait_until(lambda: r.stdout() == asked(1), 10, "the questions were not asked")

    def test_held_for_half_a_second_then_full_screen(self):
        viewable_size = desktop_helpers()[2]
        guard = harness.StopAtTimeout()
        for args in self.PRESENTATIONS:
            with self.subTest(args=args), guard:
                x = Xvfb()
                self.addCleanup(x.stop)
                holder = self.hold(x)
                with Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, args=args) as r:
                    self.at_the_grab(r)
                    time.sleep(0.5)
                    self.release(holder)
                    viewable_size(x, "640x480")
                    self.assertEqual(r.end(), 0)
                    self.assertEqual(r.stderr(), "")
                x.stop()

    def test_held_for_ever_one_line(self):
        guard = harness.StopAtTimeout()
        x = Xvfb()
        self.addCleanup(x.stop)
        holder = self.hold(x)
        for args in self.PRESENTATIONS:
            with self.subTest(args=args), guard, Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, args=args) as r:
                self.assertEqual(r.wait(timeout=20), 1)
                self.assertEqual((r.stdout(), r.stderr()), (asked(1), HELD))
        self.release(holder)

    def test_held_when_a_stopped_run_goes_on(self):
        viewable_size = desktop_helpers()[2]
        guard = harness.StopAtTimeout()
        for held in ("for half a second", "for ever"):
            with self.subTest(held), guard:
                x = Xvfb()
                self.addCleanup(x.stop)
                with Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, args=[], process_group=0) as r:
                    viewable_size(x, "640x480")
                    r.proc.send_signal(signal.SIGTSTP)
                    holder = self.hold(x)  # once the stopped run has given the keyboard back
                    r.proc.send_signal(signal.SIGCONT)
                    if held == "for ever":
                        self.assertEqual(r.wait(timeout=20), 1)
                        self.assertEqual(r.stderr(), HELD)
                    else:
                        time.sleep(0.5)
                        self.release(holder)
                        viewable_size(x, "640x480")
                        self.assertEqual(r.end(), 0)
                        self.assertEqual(r.stderr(), "")
                    harness.stop_process(holder)
                x.stop()



class SegmentWindow(unittest.TestCase):
    """A segment is marked for removal before any wait on the X server: the
    creating call held back (strace), the server paused just after, and
    the program killed then leaves nothing behind."""

    def test_killed_while_the_server_is_paused(self):
        from test_desktops import children  # test_desktops imports this module
        if harness.EMULATOR:
            harness.not_for_this_build(self, "strace would hold back the emulator's calls, not the program's")
        guard = harness.StopAtTimeout()
        for nth, name in ((1, "the probe's segment"), (2, "the picture's segment")):
            with self.subTest(name), guard:
                x = Xvfb()
                self.addCleanup(x.stop)
                tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=shmget", "-e",
                                           "inject=shmget:delay_exit=300000"]
                                          + harness.command(harness.BINARY, ["--window"]),
                                          stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL, env=x.env)
                self.addCleanup(harness.stop_process, tracer)
                tracer.stdin.write(b"1 50 5 2 160 100")
                tracer.stdin.close()
                # strace forks short-lived children of its own to probe the
                # kernel's ptrace first: the program is the child that runs it.
                binary = os.path.abspath(harness.BINARY).encode()
                pid = str(harness.wait_until(lambda: ([c for c, line in children(tracer.pid)
                                                       if line and line.split(b"\0")[0] == binary] or [None])[0], 10,
                                             "strace started no program"))

                seen = []

                def made():  # the nth segment the program made, once it exists
                    seen.extend(k for k, v in shared_segments().items() if v[0] == pid and k not in seen)
                    return seen[nth - 1] if len(seen) >= nth else None
                # Held in shmget's return: the segment exists, nobody attached.
                shmid = harness.wait_until(made, 20, "the program made no segment %d" % nth, every=0.01)
                x.proc.send_signal(signal.SIGSTOP)
                self.addCleanup(x.proc.send_signal, signal.SIGCONT)
                harness.wait_until(lambda: shared_segments().get(shmid, (0, 0, "dest"))[2] == "dest", 5,
                                   "the segment stayed unmarked while the X server did not answer")
                os.kill(int(pid), signal.SIGKILL)
                wait_for_end(tracer, timeout=10)
                x.proc.send_signal(signal.SIGCONT)
                harness.wait_until(lambda: shmid not in shared_segments(), 10, "the segment was left behind")
                x.stop()



def escape_behind(x, presses):
    """`presses` presses and releases of A sent to X server x as fast as
    XTest takes them, then Esc; returns the time the server had sent Esc
    on, and the rate the presses' events were sent at."""
    a = x.x.XKeysymToKeycode(x.dpy, x.x.XStringToKeysym(b"a"))
    start = time.monotonic()
    for _ in range(presses):
        x.xtst.XTestFakeKeyEvent(x.dpy, a, 1, 0)
        x.xtst.XTestFakeKeyEvent(x.dpy, a, 0, 0)
    x.x.XSync(x.dpy, 0)
    rate = 2 * presses / (time.monotonic() - start)
    x.key("Escape", True)
    sent = time.monotonic()
    x.key("Escape", False)
    return sent, rate


class KeyBacklog(unittest.TestCase):
    """Key events queued faster than Allegro's background thread reads them
    (50 every 10 ms): Esc behind them still ends the run within a few
    frames, whatever the backlog."""

    def test_escape_behind_a_flood_of_presses(self):
        from fast_x import FastX
        guard = harness.StopAtTimeout()
        for presses in (2000, 8000, 30000):
            with self.subTest(presses=presses), guard, Ripples(harness.BINARY, ANSWERS) as r:
                r.wait_for_window()
                r.drawn_grey()
                x = FastX(r.x.display)
                try:
                    sent, rate = escape_behind(x, presses)
                finally:
                    x.close()  # before the run's X server goes
                self.assertEqual(r.wait(timeout=20), 0, r.stderr())
                waited = time.monotonic() - sent
                print("\n%d presses at %.0f events a second: Esc ended the run %.3f s after it was sent"
                      % (presses, rate, waited))
                # A few frames on a quiet machine (0.03-0.06 s); the bound
                # leaves room for a machine whose every core is busy. A tap
                # of Esc behind the backlog once never ended the run at all,
                # and held Esc took 2-7 s behind 8,000-30,000 presses.
                self.assertLess(waited, 2.0, "Esc took %.2f s behind %d presses" % (waited, presses))
                self.assertEqual(r.stderr(), "")


class FifteenBitDisplay(unittest.TestCase):
    """On a 15-bit visual Allegro's own 320x200 mode turns the greys blue and
    yellow: refused with one line; the scaled picture is grey there."""

    def test_own_mode_refused_scaled_grey(self):
        window_named_ripples = desktop_helpers()[3]
        x = Xvfb("640x480x15")
        self.addCleanup(x.stop)
        refused = ("ripples: cannot set the graphics mode: Allegro's 320x200 mode shows no greys on a 15-bit "
                   "display; any other --scale does\n")
        guard = harness.StopAtTimeout()
        for args in (["--scale", "1"], ["--scale", "1", "--window"], ["--window"], ["--window", "--scale", "2"]):
            with self.subTest(args=args), guard, Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, args=args) as r:
                if "1" in args:
                    self.assertEqual(r.wait(timeout=20), 1)
                    self.assertEqual(r.stderr(), refused)
                    continue
                window = window_named_ripples(x)

                def grey_levels():
                    shot = harness.run_command(["import", "-window", window, "-depth", "8", "rgb:-"], env=x.env,
                                               capture_output=True, check=True).stdout
                    pixels = {shot[i:i + 3] for i in range(0, len(shot), 3)}
                    self.assertTrue(all(p[0] == p[1] == p[2] for p in pixels), "not grey: %r" % sorted(pixels)[:4])
                    return len(pixels)
                harness.wait_until(lambda: grey_levels() > 4, 10, "the rings were never drawn")
                x.run("xdotool", "mousemove", "--window", window, "10", "10")  # the keyboard follows the pointer
                r.press("Escape")
                self.assertEqual(r.wait(timeout=10), 0)
                self.assertEqual(r.stderr(), "")



class EightBitVisuals(unittest.TestCase):
    """At depth 8 Allegro sets its grey palette on the root window's visual:
    where that visual's colours are fixed it showed a few tinted colours.
    Refused with one line there, whatever the scale; run where a palette
    can be set."""

    def test_fixed_colours_refused_palettes_run(self):
        guard = harness.StopAtTimeout()
        # Xvfb's -cc: the default visual's class, as X numbers them.
        for number, name in ((0, "StaticGray"), (2, "StaticColor"), (4, "TrueColor"), (5, "DirectColor"),
                             (1, "GrayScale"), (3, "PseudoColor")):
            x = Xvfb("640x480x8", args=("-cc", str(number)))
            self.addCleanup(x.stop)
            for args in (["--scale", "1"], ["--window", "--scale", "2"]):
                with (self.subTest(visual=name, args=args), guard,
                      Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, args=args) as r):
                    if name in ("GrayScale", "PseudoColor"):
                        harness.wait_until(lambda: r.proc.poll() is not None or viewable_window(
                            x, "320x200" if "1" in args else "640x400"), 10, "no window appeared")
                        self.assertEqual(r.end(), 0, r.stderr())
                        self.assertEqual(r.stderr(), "")
                        continue
                    self.assertEqual(r.wait(timeout=20), 1)
                    self.assertEqual((r.stdout(), r.stderr()), (asked(1), (
                        "ripples: cannot set the graphics mode: Allegro's palette shows no greys on an 8-bit %s "
                        "display (it needs PseudoColor or GrayScale)\n" % name)))


class FloorProgram(unittest.TestCase):
    """`make cpu`'s floor program keeps its segment to itself and leaves it
    behind however it ends."""

    def test_no_segment_left(self):
        floor = os.path.join(os.environ.get("RIPPLES_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..",
                                                                              "build")), "bench", "floor")
        if not os.path.exists(floor):
            self.skipTest("no floor program in this build")
        x = Xvfb()
        self.addCleanup(x.stop)
        guard = harness.StopAtTimeout()
        for sig in (signal.SIGTERM, signal.SIGKILL):
            with self.subTest(sig.name), guard:
                proc = subprocess.Popen(harness.command(floor, []), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=x.env)
                self.addCleanup(harness.stop_process, proc)
                pid = str(proc.pid)
                mine = lambda: {k: v[1:] for k, v in shared_segments().items() if v[0] == pid}  # noqa: E731
                harness.wait_until(mine, 10, "the floor made no segment")
                self.assertEqual(set(mine().values()), {("600", "dest")})
                proc.send_signal(sig)
                wait_for_end(proc, timeout=10)
                harness.wait_until(lambda: not mine(), 10, "the floor left its segment behind")


def sanitized(binary):
    """A build with AddressSanitizer, which reserves terabytes of address
    space at start: no limit on the address space lets it run. An emulator's
    own needs are no measure of the program's either."""
    needed = harness.run_command(["readelf", "-d", binary], capture_output=True, text=True).stdout
    return "libasan" in needed or bool(harness.EMULATOR)


class ScarceMemory(unittest.TestCase):
    """A limit on the address space (prlimit --as) that leaves no room for a
    thread, or for Allegro's set-up: one line and status 1, never an abort."""

    def test_each_limit_ends_with_one_line_or_runs(self):
        if sanitized(harness.BINARY):
            harness.not_for_this_build(self, "AddressSanitizer's build needs an unlimited address space")
        x = Xvfb()
        self.addCleanup(x.stop)
        ends = {}
        for args in (["--window"], ["--scale", "1"]):
            for megabytes in range(26, 56, 4):
                with self.subTest(args=args, limit=megabytes):
                    proc = subprocess.Popen(["prlimit", "--as=%d" % (megabytes << 20), "--core=0", "--"]
                                            + harness.command(harness.BINARY, args), stdin=subprocess.PIPE,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=x.env)
                    self.addCleanup(proc.stderr.close)
                    self.addCleanup(harness.stop_process, proc)
                    harness.feed(proc, b"1 50 5 2 160 100")  # a limit too small ends it before it reads
                    try:
                        status = wait_for_end(proc, timeout=3)
                    except harness.TimedOut:  # room enough: it runs
                        harness.stop_process(proc)
                        continue
                    err = harness.program_stderr(proc.stderr.read().decode("latin-1"))
                    self.assertEqual(status, 1, err)
                    self.assertRegex(err, r"\Aripples: [^\n]*\n\Z")
                    ends[err] = ends.get(err, 0) + 1
        self.assertIn("ripples: cannot start a thread: Resource temporarily unavailable\n", ends,
                      "no limit met the thread: %r" % ends)

    def test_stack_limits(self):
        RAISE = " (ulimit -s 64 or more)\n"
        if sanitized(harness.BINARY):
            harness.not_for_this_build(self, "AddressSanitizer's frames need several times the stack")
        x = Xvfb()
        self.addCleanup(x.stop)
        cases = (
            # prlimit's --stack (soft:hard), how the run ends. Where the line
            # is said, the stack left depends on the kernel's random offset
            # of the stack (up to 8 KB): many runs, so that a line that only
            # sometimes fits is seen not to. Below about 16 KB the dynamic
            # loader itself runs out before the program starts.
            ("32768", "ripples: the stack limit of 32 KB is too small; it needs 64 KB" + RAISE),
            ("20480", "ripples: the stack limit of 20 KB is too small; it needs 64 KB" + RAISE),
            ("32768:unlimited", None),  # raised as far as allowed
            ("16384:65536", None),
            ("65536", None),
        )
        guard = harness.StopAtTimeout()
        for limit, line in cases:
            with self.subTest(limit=limit), guard:
                for _ in range(1 if line is None else 40):
                    self.run_with_stack(x, limit, line)

    def run_with_stack(self, x, limit, line):
        """One run under a stack limit: the line and status 1, or, where
        there is no line, a window that Esc ends with status 0."""
        # The answers from a file: a run refused at once reads none of them,
        # and a pipe would then break under the test's write.
        answers = tempfile.TemporaryFile()
        self.addCleanup(answers.close)
        answers.write(b"1 50 5 2 160 100")
        answers.seek(0)
        proc = subprocess.Popen(["prlimit", "--stack=" + limit, "--core=0", "--"]
                                + harness.command(harness.BINARY, ["--window", "--scale", "1"]),
                                stdin=answers, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=x.env)
        self.addCleanup(proc.stderr.close)
        self.addCleanup(harness.stop_process, proc)
        if line is None:
            window = harness.wait_until(lambda: proc.poll() is None and viewable_window(x), 10, "no window appeared")
            x.run("xdotool", "mousemove", "--window", window, "160", "100")
            harness.press(x, "Escape")
        self.assertEqual(wait_for_end(proc, timeout=10), 0 if line is None else 1)
        self.assertEqual(harness.program_stderr(proc.stderr.read().decode("latin-1")), line or "")

if __name__ == "__main__":
    unittest.main()
