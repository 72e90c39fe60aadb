"""The page's timeline in headless Chromium: the phase advances once per
tick of the 70 Hz grid, whatever the display's refresh. A rate, so it runs
apart from the other tests of the page, with the timing suites."""
import time
import unittest

from test_web import ADVANCES, IS_PICTURE, PageTest


class Timeline(PageTest):
    def test_runs_at_70_frames_a_second(self):
        """The phase advances once per tick of the 70 Hz grid, whatever the
        display's refresh (headless Chromium's is 60 Hz). The count comes from
        the animation frames' times, so only a page stalled for more than a
        second would lose advances: the bounds tell 70 from 60."""
        self.open(self.page(fragment="1 50 5 2 160 100"), ready=IS_PICTURE)
        self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
        first, started = self.browser.evaluate(ADVANCES), time.monotonic()
        time.sleep(3)
        rate = (self.browser.evaluate(ADVANCES) - first) / (time.monotonic() - started)
        self.assertTrue(65 < rate < 75, "%.1f advances a second" % rate)


if __name__ == "__main__":
    unittest.main()
