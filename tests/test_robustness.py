"""Hostile starts and ends, on the real binary: signals, a lost or silent
display, closed standard streams, broken configuration files and prompts
that cannot be written. Each run ends cleanly, in time, with the status it
should."""
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

import harness
from harness import (Ripples, Xvfb, asked, ripples_in_terminal, viewable_window, wait_for_end,
                     wait_until_reading_standard_input)


# Every signal whose default action ends the process and that another
# program (a closed terminal, a shell's kill, a resource limit) may send.
ENDING_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGHUP, signal.SIGPIPE, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF)


class Signals(unittest.TestCase):
    def test_signal_while_animating_shuts_down_and_ends_by_it(self):
        guard = harness.StopAtTimeout()
        x = Xvfb()
        self.addCleanup(x.stop)
        for sig in ENDING_SIGNALS:
            with self.subTest(sig.name), guard, Ripples(harness.BINARY, "1 50 5 2 160 100", x=x) as r:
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

    def test_size_bound_at_its_edges(self):
        """A file of exactly 1 MiB is still read; one byte more is refused."""
        most = 1 << 20

        def comment(size):
            return b"# " + b"x" * (size - 3) + b"\n"
        x = Xvfb()
        self.addCleanup(x.stop)
        guard = harness.StopAtTimeout()
        for name, size, refused in (("1 MiB", most, False), ("1 MiB and a byte", most + 1, True)):
            with (self.subTest(name), guard,
                  Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, allegro_config=comment(size)) as r):
                if refused:  # in the one line of the "too large" case above
                    self.assertEqual(r.wait(timeout=10), 1)
                    self.assertRegex(r.stderr(), r"\Aripples: %s/\.allegrorc: [^\n]*large[^\n]*\n\Z" % r.home.name)
                    self.assertEqual(r.stdout(), "")
                else:
                    r.wait_for_window()
                    self.assertEqual(r.end(), 0)
                    self.assertEqual((r.stdout(), r.stderr()), (asked(1), ""))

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
