"""How fast the real program shows its frames: one a display refresh; and
how soon it sees a key. Timing checks: they want a machine that is not
overloaded, and a build that runs at full speed."""
import glob
import os
import statistics
import tempfile
import time
import unittest

import harness
from fast_x import FastX
from harness import Ripples
from model import Wave, frames_matching

WAVES = [Wave(50, 5, 2, 100, 80), Wave(40, 7, 3, 220, 130)]
MEASURED_SECONDS = 3.0
FRAME = 1 / 70  # the refresh grid's period: the frame loop reads the keys once a tick
PRESSES = 30
# Debian's faketime: its library, preloaded, fakes the program's clocks.
FAKETIME = next(iter(glob.glob("/usr/lib/*/faketime/libfaketime.so.1")), "libfaketime.so.1 (not installed)")


def check_frame_rate(test, r, display, waves, under=""):
    """Frames counted over MEASURED_SECONDS of motion between two pauses of
    run r (the real program, or the Windows one under Wine) on X display
    `display`: one a tick of the 70 Hz grid. P goes through the test's own
    XTest connection, each press timed as the server takes it: xdotool's
    start, a process each time, varies by a tenth of a second on a busy
    machine, which would be a frame rate off by several frames a second."""
    r.wait_until_moving(r.drawn_grey())
    first = harness.frame_shown(test, frames_matching(waves, r.paused_grey(), r.frame_bound()))
    x = FastX(display)
    test.addCleanup(x.close)

    def tap():
        x.key("p", True)
        taken = time.monotonic()
        time.sleep(harness.KEY_HOLD)
        x.key("p", False)
        return taken

    resumed = tap()
    time.sleep(MEASURED_SECONDS)  # the frames counted
    paused = tap()
    shown = r.still_grey(what="the picture never stood still after P")
    later = [n for n in frames_matching(waves, shown, first + 300) if n > first]
    test.assertEqual(len(later), 1, later)
    rate = (later[0] - first) / (paused - resumed)
    print("\nframes shown per second%s %.1f" % (under, rate))
    # The grid ticks 70 times a second: a 60 Hz grid, or frames that miss
    # ticks, fall below the lower bound.
    test.assertGreaterEqual(rate, 66, "%.1f frames a second: fewer than a 70 Hz refresh shows" % rate)
    test.assertLessEqual(rate, 72, "%.1f frames a second: more than a 70 Hz refresh shows" % rate)


@unittest.skipIf(harness.EMULATOR, "frames run at 13-17 a second under emulation")
class Timing(unittest.TestCase):
    def test_frame_rate_is_the_display_refresh(self):
        r = Ripples(harness.BINARY, "2\n" + "".join(w.answers() for w in WAVES))
        self.addCleanup(r.stop)
        r.wait_for_window()
        check_frame_rate(self, r, r.x.display, WAVES)
        self.assertEqual(r.end(), 0)

    def test_frame_rate_when_the_clock_refuses_absolute_sleeps(self):
        """Under libfaketime with the monotonic clock left alone, its
        absolute sleeps fail (EINVAL): the frames still keep to the grid,
        by relative sleeps, and that is said once."""
        r = Ripples(harness.BINARY, "2\n" + "".join(w.answers() for w in WAVES),
                    env={"FAKETIME_DONT_FAKE_MONOTONIC": "1"}, wrapper=["faketime", "-f", "+0"])
        self.addCleanup(r.stop)
        r.wait_for_window()
        check_frame_rate(self, r, r.x.display, WAVES, " (absolute sleeps refused)")
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), "ripples: the monotonic clock cannot be waited on (Invalid argument); "
                         "sleeping for the time left\n")

    def test_frame_rate_after_the_clock_went_back(self):
        """The monotonic clock set an hour back once the grid has started
        (libfaketime reading its offset from a file): every time read is
        then before the grid's origin, and each frame still waits for the
        grid's next tick, not the one after."""
        place = tempfile.TemporaryDirectory()
        self.addCleanup(place.cleanup)
        offset = os.path.join(place.name, "offset")
        with open(offset, "w") as f:
            f.write("+0\n")
        r = Ripples(harness.BINARY, "2\n" + "".join(w.answers() for w in WAVES),
                    env={"LD_PRELOAD": FAKETIME, "FAKETIME_TIMESTAMP_FILE": offset, "FAKETIME_NO_CACHE": "1"})
        self.addCleanup(r.stop)
        r.wait_for_window()
        with open(offset, "w") as f:
            f.write("-1h\n")
        check_frame_rate(self, r, r.x.display, WAVES, " (the clock an hour back)")
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), "")

    def test_key_press_is_seen_by_the_next_frame(self):
        """P pressed while paused, just after a frame has appeared: the frame
        loop reads the keys next about 12 ms later, at the following tick,
        and must see it then, since Allegro passes a key on within 10 ms.
        Seen there, the picture moves one frame after the press; missed, it
        moves two frames after it. Judged on the 90th percentile."""
        r = Ripples(harness.BINARY, "2\n" + "".join(w.answers() for w in WAVES))
        self.addCleanup(r.stop)
        r.wait_for_window()
        r.wait_until_moving(r.drawn_grey())
        x = FastX(r.x.display)
        self.addCleanup(x.close)
        window = int(r.window, 16)

        def picture():
            return x.pixels(window, 320, 200)

        def changed_from(shown, timeout=1.0):
            """The time the picture first differs from shown."""
            end = time.monotonic() + timeout
            while picture() == shown:
                self.assertLess(time.monotonic(), end, "the picture did not move")
            return time.monotonic()

        def tap():
            x.key("p", True)
            time.sleep(harness.KEY_HOLD)
            x.key("p", False)

        def still(timeout=5.0):
            """The picture once two reads two frames apart agree."""
            end = time.monotonic() + timeout
            last = picture()
            while True:
                time.sleep(2 * FRAME)
                now, last = last, picture()
                if now == last:
                    return now
                if time.monotonic() > end:
                    self.fail("the picture never stood still after P, in %g s" % timeout)

        # Where on the grid frames appear: the median of some changes while
        # it runs, each taken relative to the first, within half a frame.
        shown, changes = picture(), []
        for _ in range(30):
            changes.append(changed_from(shown))
            shown = picture()
        appear = changes[0] + statistics.median(
            (c - changes[0] + FRAME / 2) % FRAME - FRAME / 2 for c in changes)

        tap()
        delays = []
        for _ in range(PRESSES):
            shown = still()
            press = appear + FRAME * (int((time.monotonic() - appear) / FRAME) + 2) + 0.0005
            while time.monotonic() < press:
                pass
            x.key("p", True)
            pressed = time.monotonic()
            delays.append(changed_from(shown) - pressed)
            x.key("p", False)
            time.sleep(harness.KEY_HOLD)
            tap()
        print("\nfrom P to the first moved frame, ms: "
              + " ".join("%.1f" % (1000 * d) for d in sorted(delays)))
        # Judged on nine presses in ten: one press that a loaded machine
        # delays by a frame says nothing about the program; a program that
        # reads the keys a frame late makes most of them late.
        ninth_tenth = statistics.quantiles(delays, n=10)[-1]
        self.assertLessEqual(ninth_tenth, 1.5 * FRAME, "%.1f ms for nine presses in ten: seen only a frame later"
                             % (1000 * ninth_tenth))
        self.assertEqual(r.end(), 0)


if __name__ == "__main__":
    unittest.main()
