"""Signals and a lost display, on the real binary: each run ends cleanly,
with the status it should."""
import signal
import subprocess
import time
import unittest

import harness
from harness import (Ripples, Xvfb, asked, ripples_in_terminal, viewable_window, wait_for_end, wait_until,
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
            with self.subTest(sig.name), guard:
                r = Ripples(harness.BINARY, "1 50 5 2 160 100", x=x)
                self.addCleanup(r.stop)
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
            with self.subTest(delay), guard:
                r = Ripples(harness.BINARY, "3 50 5 2 160 100 40 7 -3 10 10 30 3 1.5 300 190")
                self.addCleanup(r.stop)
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


if __name__ == "__main__":
    unittest.main()
