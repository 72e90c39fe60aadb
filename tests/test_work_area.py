"""The work area a panel's strut leaves (_NET_WORKAREA on the root window):
the window is fitted into it, the full screen still covers the whole
monitor, as a full screen lies over panels."""
import unittest

import harness
from harness import Ripples, StopAtTimeout, Xvfb
from test_monitors import ended_cleanly
from test_scaled import ANSWERS, grab, paused_frame, scaled_picture, viewable_size

# 1920x1080 with a panel of 380 rows at the top: 700 rows left, 5 x 5
# blocks on the monitor, 3 x 3 in the work area.
WORK_AREA = (0, 380, 1920, 700)


class PanelStrut(unittest.TestCase):
    def test_window_in_the_work_area_full_screen_on_the_monitor(self):
        guard = StopAtTimeout()
        # arguments, where the picture is: window size (None: the root), left, top, factor
        for args, window, left, top, k in (([], None, 160, 40, 5), (["--window"], "960x600", 0, 0, 3)):
            with self.subTest(args=args), guard:
                x = Xvfb("1920x1080x24")
                self.addCleanup(x.stop)
                done = x.run("xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                             ", ".join(map(str, WORK_AREA)))
                self.assertEqual(done.returncode, 0, done.stderr)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=args)
                self.addCleanup(r.stop)
                target = "root" if window is None else viewable_size(x, window)
                if window is not None:
                    x.run("xdotool", "mousemove", "--window", target, "10", "10")
                paused_frame(self, r, lambda: scaled_picture(*grab(x, target), left, top, k, k),
                             lambda: harness.press(x, "p"))
                ended_cleanly(self, r, x)


if __name__ == "__main__":
    unittest.main()
