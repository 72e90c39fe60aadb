"""How fast ripples.exe shows its frames under Wine: one a tick of the
70 Hz refresh grid. A timing check: it wants a machine that is not
overloaded. Wine's GDI renderer draws the pages (tools/test-windows.sh sets
it in the prefix), as its default OpenGL one on a software rasteriser costs
a whole core by itself."""
import unittest

from test_timing import check_frame_rate
from test_windows import ANSWERS, WAVES
from wine import Session, shown_run


class Timing(unittest.TestCase):
    def test_frame_rate_is_the_refresh_grid(self):
        session = Session()
        self.addCleanup(session.stop)
        r = shown_run(session, ANSWERS)
        self.addCleanup(r.stop)
        check_frame_rate(self, r, session.x.display, WAVES, " under Wine")
        self.assertEqual(r.end(), 0)


if __name__ == "__main__":
    unittest.main()
