"""The keyboard frozen by another client's synchronous grab (a drag it is
handling) when the full screen takes it: waited for as a keyboard another
client holds is, so the full screen comes once it thaws."""
import os
import select
import subprocess
import sys
import time
import unittest

import harness
from harness import Ripples, Xvfb, asked, wait_for_end
from test_scaled import viewable_size


class FrozenKeyboard(unittest.TestCase):
    def test_frozen_for_half_a_second_then_full_screen(self):
        guard = harness.StopAtTimeout()
        for args in ([], ["--scale", "1"]):
            with self.subTest(args=args), guard:
                x = Xvfb()
                self.addCleanup(x.stop)
                freezer = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__),
                                                                         "grab_keyboard.py"), x.display, "frozen"],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=x.env)
                self.addCleanup(harness.stop_process, freezer)
                self.addCleanup(freezer.stdout.close)
                self.addCleanup(freezer.stdin.close)
                if not select.select([freezer.stdout], [], [], 10)[0] or freezer.stdout.readline() != b"held\n":
                    self.fail("the test's client could not freeze the keyboard")
                with Ripples(harness.BINARY, "1 50 5 2 160 100", x=x, args=args) as r:
                    harness.wait_until(lambda: r.stdout() == asked(1), 10, "the questions were not asked")
                    time.sleep(0.5)
                    freezer.stdin.close()
                    wait_for_end(freezer, timeout=10)
                    viewable_size(x, "640x480")
                    self.assertEqual(r.end(), 0)
                    self.assertEqual(r.stderr(), "")
                x.stop()


if __name__ == "__main__":
    unittest.main()
