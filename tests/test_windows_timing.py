"""How fast ripples.exe shows its frames under Wine: one a tick of the
70 Hz refresh grid. A timing check: it wants a machine that is not
overloaded. Wine's GDI renderer draws the pages (tools/test-windows.sh sets
it in the prefix), as its default OpenGL one on a software rasteriser costs
a whole core by itself."""
import time
import unittest

import harness
from model import frames_matching
from test_windows import ANSWERS, WAVES
from wine import Session, shown_run

MEASURED_SECONDS = 3.0


class Timing(unittest.TestCase):
    def test_frame_rate_is_the_refresh_grid(self):
        session = Session()
        self.addCleanup(session.stop)
        r = shown_run(session, ANSWERS)
        self.addCleanup(r.stop)
        r.wait_until_moving(r.drawn_grey())
        first = harness.frame_shown(self, frames_matching(WAVES, r.paused_grey(), r.frame_bound()))
        resumed = time.monotonic()
        r.press("p")
        time.sleep(MEASURED_SECONDS)
        paused = time.monotonic()
        r.press("p")
        shown = r.still_grey(what="the picture never stood still after P")
        later = [n for n in frames_matching(WAVES, shown, first + 300) if n > first]
        self.assertEqual(len(later), 1, later)
        rate = (later[0] - first) / (paused - resumed)
        print("\nframes shown per second under Wine %.1f" % rate)
        self.assertGreaterEqual(rate, 66, "%.1f frames a second: fewer than the 70 Hz grid shows" % rate)
        self.assertLessEqual(rate, 72, "%.1f frames a second: more than the 70 Hz grid shows" % rate)
        self.assertEqual(r.end(), 0)


if __name__ == "__main__":
    unittest.main()
