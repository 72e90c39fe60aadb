"""How the window is handed to a window manager: one to be held full screen
is mapped marked so and without Allegro's least and most size, which would
keep a manager from stretching it over the monitor; a plain window keeps
them."""
import select
import unittest

import harness
from fake_wm import FakeWindowManager
from harness import Ripples, StopAtTimeout, Xvfb
from test_scaled import ANSWERS

P_MIN_SIZE, P_MAX_SIZE = 16, 32


def first_map(test, wm):
    """What the window manager said of the first window mapped."""
    if not select.select([wm.proc.stdout], [], [], 20 * harness.busy_factor())[0]:
        test.fail("no window was mapped")
    said = wm.proc.stdout.readline().split()
    test.assertEqual(said[0], "mapped", said)
    return dict(item.split("=") for item in said[1:])


class SizeLimits(unittest.TestCase):
    def test_none_on_a_window_mapped_full_screen(self):
        guard = StopAtTimeout()
        for args, full_screen in (([], True), (["--window"], False)):
            with self.subTest(args=args), guard:
                x = Xvfb("1920x1080x24")
                self.addCleanup(x.stop)
                wm = FakeWindowManager(x, "at-map")
                self.addCleanup(wm.stop)
                with Ripples(harness.BINARY, ANSWERS, x=x, args=args):
                    mapped = first_map(self, wm)
                    self.assertEqual(mapped["full-screen"], "1" if full_screen else "0")
                    limits = int(mapped["hints"]) & (P_MIN_SIZE | P_MAX_SIZE)
                    self.assertEqual(limits, 0 if full_screen else P_MIN_SIZE | P_MAX_SIZE,
                                     "size limits %s" % ("left on" if full_screen else "missing from")
                                     + " the window as mapped")
                wm.stop()
                x.stop()


if __name__ == "__main__":
    unittest.main()
