"""Inputs far outside the prompted ranges, signals and a lost display, on
the real binary: each run ends cleanly, with the status it should."""
import os
import signal
import subprocess
import time
import unittest

from harness import BINARY, Ripples, Xvfb, wait_for_end
from test_dialogue_binary import asked
from test_terminal import ripples_in_terminal

CAP = "ripples: at most 15 waves can be shown; asking for 15\n"

# name, standard input, number of waves asked for, standard error
BAD_INPUTS = [
    ("nan_everywhere", "1 nan nan nan nan nan", 1, ""),
    ("infinities", "2 inf inf inf inf inf -inf -inf -inf -inf -inf", 2, ""),
    ("huge_exponents", "2 1e38 1e38 1e38 1e38 1e38 -1e300 1e-300 1e300 -1e39 1e999", 2, ""),
    ("minus_zero", "1 -0 -0 -0 -0 -0", 1, ""),
    ("count_zero", "0", 0, ""),
    ("count_minus_one", "-1", 0, ""),
    ("count_fifteen", "15 " + "50 5 2 160 100 " * 15, 15, ""),
    ("count_sixteen", "16 " + "50 5 2 160 100 " * 16, 15, CAP),
    ("count_largest", "2147483647", 15, CAP),
    ("count_overflowing", "99999999999999999999", 15, CAP),
    ("count_past_32_bits", "4294967297", 15, CAP),
    ("count_most_negative", "-99999999999999999999", 0, ""),
    ("text", "lots of waves please", 0, ""),
    ("binary_bytes", "3\x00\xff\x01\x80\x7f\x1b[2J", 3, ""),
    ("cut_short", "3 50 5 2 160 100 40 7", 3, ""),
    ("speeds_beyond_the_wrap", "2 50 5 -9000 160 100 50 5 9000 10 10", 2, ""),
    ("centres_far_away", "2 50 5 2 1e6 -1e6 50 5 2 30000 100", 2, ""),
    ("loud_sum", "3 1e9 5 2 160 100 1e9 7 2 10 10 1e9 3 -2 300 190", 3, ""),
]


class BadInputs(unittest.TestCase):
    def test_each_runs_to_esc_with_a_grey_picture(self):
        for name, stdin, waves, stderr in BAD_INPUTS:
            with self.subTest(name):
                r = Ripples(stdin)
                self.addCleanup(r.stop)
                r.wait_for_window()
                time.sleep(0.3)
                r.grey()  # every pixel one of the ramp's greys
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stdout(), asked(waves))
                self.assertEqual(r.stderr(), stderr)


class Signals(unittest.TestCase):
    def test_signal_while_animating_shuts_down_and_ends_by_it(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(sig.name):
                r = Ripples("1 50 5 2 160 100")
                self.addCleanup(r.stop)
                r.wait_for_window()
                time.sleep(0.5)
                r.proc.send_signal(sig)
                self.assertEqual(r.wait(timeout=2), -sig)
                self.assertEqual(r.stderr(), "ripples: shutting down on signal %d\n" % sig)
                self.assertEqual(r.stdout(), asked(1))  # pending prompts still written
                self.assertNotIn("320x200", r.x.run("xwininfo", "-root", "-tree").stdout)

    def test_lost_display_ends_within_a_second(self):
        for delay in (0.3, 0.6, 0.9):
            with self.subTest(delay):
                r = Ripples("3 50 5 2 160 100 40 7 -3 10 10 30 3 1.5 300 190")
                self.addCleanup(r.stop)
                r.wait_for_window()
                time.sleep(delay)
                r.x.proc.kill()
                started = time.monotonic()
                self.assertEqual(r.wait(timeout=5), 1)
                self.assertLess(time.monotonic() - started, 1.0)
                self.assertEqual(r.stderr(), "ripples: lost the connection to the X display\n")

    def test_ctrl_c_in_the_dialogue(self):
        _, t = ripples_in_terminal(self)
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
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGQUIT):
            for _ in range(15):
                with self.subTest(sig.name):
                    proc = subprocess.Popen([os.path.abspath(BINARY)], stdin=subprocess.PIPE,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=x.env)
                    self.addCleanup(proc.stdin.close)
                    self.addCleanup(proc.stderr.close)
                    wait_until_reading_standard_input(proc.pid)
                    proc.send_signal(sig)
                    self.assertEqual(wait_for_end(proc, timeout=5), -sig)
                    self.assertEqual(proc.stderr.read(), b"Shutting down Allegro due to signal #%d\n" % sig)


READ_SYSCALL = {"x86_64": 0, "aarch64": 63}[os.uname().machine]


def wait_until_reading_standard_input(pid, timeout=10):
    """Until the process's main thread waits in a read of descriptor 0."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open("/proc/%d/syscall" % pid) as f:
            call = f.read().split()
        if call[:2] == [str(READ_SYSCALL), "0x0"]:
            return
        time.sleep(0.01)
    raise AssertionError("ripples never waited for its answers")


if __name__ == "__main__":
    unittest.main()
