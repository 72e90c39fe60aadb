"""How fast the real program shows its frames: one a display refresh. A
timing check: it wants a machine that is not overloaded, and a build that
runs at full speed."""
import time
import unittest

import harness
from harness import Ripples
from model import Wave, frames_matching

WAVES = [Wave(50, 5, 2, 100, 80), Wave(40, 7, 3, 220, 130)]
MEASURED_SECONDS = 3.0


@unittest.skipIf(harness.EMULATOR, "frames run at 13-17 a second under emulation")
class Timing(unittest.TestCase):
    def test_frame_rate_is_the_display_refresh(self):
        r = Ripples(harness.BINARY, "2\n" + "".join(w.answers() for w in WAVES))
        self.addCleanup(r.stop)
        r.wait_for_window()
        r.wait_until_moving(r.drawn_grey())
        first = frames_matching(WAVES, r.paused_grey(), r.frame_bound())
        self.assertEqual(len(first), 1, first)
        resumed = time.monotonic()
        r.press("p")
        time.sleep(MEASURED_SECONDS)  # the frames counted
        paused = time.monotonic()
        r.press("p")
        shown = r.still_grey(what="the picture never stood still after P")
        later = [n for n in frames_matching(WAVES, shown, first[0] + 300) if n > first[0]]
        self.assertEqual(len(later), 1, later)
        rate = (later[0] - first[0]) / (paused - resumed)
        print("\nframes shown per second %.1f" % rate)
        # The grid ticks 70 times a second: a 60 Hz grid, or frames that miss
        # ticks, fall below the lower bound.
        self.assertGreaterEqual(rate, 66, "%.1f frames a second: fewer than a 70 Hz refresh shows" % rate)
        self.assertLessEqual(rate, 72, "%.1f frames a second: more than a 70 Hz refresh shows" % rate)
        self.assertEqual(r.end(), 0)


if __name__ == "__main__":
    unittest.main()
