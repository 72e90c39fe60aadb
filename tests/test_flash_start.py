"""The real program with pictures that flash: it opens paused at the first
frame the running picture shows, says so on standard error before its
window appears and in the window's title, and P starts it; with
--allow-flashing, and for every picture that does not flash, it moves at
once. The flash table is the unit tests' (tests/flash_cases.h)."""
import re
import time
import unittest

import harness
from harness import ONE_TO_ONE, Ripples, StopAtTimeout, wait_until
from model import Wave, offsets_after, picture
from test_flash_model import table, waves_of

HELD_TITLE = "ripples: paused, as the picture flashes (P starts it)"
LINE = re.compile(r"^ripples: this picture flashes about (\d+) times a second, which can cause seizures in people "
                  r"with photosensitive epilepsy: it opens paused, and P starts it \(--allow-flashing starts it at "
                  r"once\)\n$")
FAST = [Wave(50, 11, 1.5, 160, 100)]  # 5 flashes a second over the whole picture


def answers(waves):
    return "%d\n" % len(waves) + "".join(w.answers() for w in waves)


def title(r):
    """The name of the program's managed window (the one Allegro names)."""
    tree = r.x.run("xwininfo", "-root", "-tree").stdout
    names = re.findall(r'^\s*0x[0-9a-f]+ "(ripples[^"]*)": ', tree, re.M)
    return names[0] if len(names) == 1 else names


def first_frame(waves):
    return picture(waves, offsets_after(waves, 1))


class HeldStart(unittest.TestCase):
    def test_a_flashing_picture_waits_at_its_first_frame_for_p(self):
        r = Ripples(harness.BINARY, answers(FAST))
        self.addCleanup(r.stop)
        r.wait_for_window()
        said = r.stderr()  # written before the screen opened
        m = LINE.match(said)
        self.assertTrue(m, "no warning before the window: %r" % said)
        self.assertEqual(m.group(1), "5")
        want = first_frame(FAST)
        wait_until(lambda: r.grey() == want, 10, "the held picture is not the running picture's first frame")
        time.sleep(0.5)  # 35 ticks: a moving picture would have left it
        harness.same_picture(r.grey(), want, "a held picture must stand still")
        self.assertEqual(title(r), HELD_TITLE)
        r.press("p")
        r.wait_until_moving(want)
        wait_until(lambda: title(r) == "ripples", 5, "the title still says the picture is held")
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), said, "one line, no more")

    def test_allow_flashing_starts_at_once(self):
        r = Ripples(harness.BINARY, answers(FAST), args=ONE_TO_ONE + ("--allow-flashing",))
        self.addCleanup(r.stop)
        r.wait_for_window()
        r.wait_until_moving(r.drawn_grey())
        self.assertEqual(title(r), "ripples")
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), "")

    def test_held_exactly_for_the_sets_that_flash(self):
        guard = StopAtTimeout()
        for flashes, text in table():
            waves = waves_of(text)
            with self.subTest(answers=text), guard, Ripples(harness.BINARY, answers(waves)) as r:
                r.wait_for_window()
                said = r.stderr()
                self.assertEqual(bool(LINE.match(said)), flashes, said)
                self.assertEqual(title(r), HELD_TITLE if flashes else "ripples")
                if flashes:
                    want = first_frame(waves)
                    wait_until(lambda: r.grey() == want, 10, "the held picture is not the first frame")
                self.assertEqual(r.end(), 0)


if __name__ == "__main__":
    harness.main()
