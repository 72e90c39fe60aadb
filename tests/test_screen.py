"""The real program on a private X server: what its window shows, frame by
frame, against an independent computation of the picture."""
import unittest

import harness
from harness import Ripples, StopAtTimeout, Xvfb, viewable_window, wait_until
from model import Wave, frames_matching
from test_desktops import override_redirect, top_level
from wm_close import close_window

WAVE_SETS = {
    "example": [Wave(50, 5, 2, 160, 100)],
    "negative_and_fractional_speeds": [Wave(40, 5, -3, 60, 50), Wave(30, 7, 1.5, 250, 150),
                                       Wave(30, 3, 2, 160.3, 100.7)],
    "twelve_waves": [Wave(12, 3 + i % 5, 1 + i % 3, 25 * i + 10, 15 * i + 20) for i in range(12)],
}


def answers(waves):
    return "%d\n" % len(waves) + "".join(w.answers() for w in waves)


def start(test, waves, allegro_config=None):
    """The program animating these waves, past its first frame."""
    r = Ripples(harness.BINARY, answers(waves), allegro_config=allegro_config)
    test.addCleanup(r.stop)
    r.wait_for_window()
    r.wait_until_moving(r.drawn_grey())
    return r


def paused_frame(r, waves):
    """Pause, and find which frame numbers the still picture is."""
    shown = r.paused_grey()
    return shown, frames_matching(waves, shown, r.frame_bound())


class Screen(unittest.TestCase):
    def test_paused_picture_is_an_exact_frame_and_resumes(self):
        guard = harness.StopAtTimeout()
        for name, waves in WAVE_SETS.items():
            with self.subTest(name), guard:
                r = start(self, waves)
                shown, frames = paused_frame(r, waves)
                self.assertTrue(frames, "the picture is no frame of these waves")
                harness.same_picture(r.grey(), shown, "a paused picture must stand still")
                r.press("p")
                r.wait_until_moving(shown)  # after P the rings move again
                again, later = paused_frame(r, waves)
                self.assertTrue(later and max(later) > min(frames))
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")

    def test_slots_ten_and_eleven_stand_still(self):
        waves = WAVE_SETS["twelve_waves"]
        r = start(self, waves)
        # Frames 0 and 1 look the same whether slots 10 and 11 move or not
        # (an offset of the wrap length reads like 0): pause after them.
        r.wait_until_moving(r.grey())
        shown, frames = paused_frame(r, waves)
        self.assertTrue(frames and min(frames) >= 2, frames)
        bound = max(frames) + 10
        self.assertEqual(frames_matching(waves, shown, bound, moving=12), [])
        self.assertEqual(r.end(), 0)

    def test_plain_window_and_its_close_button(self):
        waves = WAVE_SETS["example"]
        r = start(self, waves, allegro_config="[graphics]\ngfx_card = XWIN\n")
        _, frames = paused_frame(r, waves)
        self.assertTrue(frames, "the plain window shows the same picture")
        close_window(r.x.display, int(r.window, 16))
        self.assertEqual(r.wait(timeout=10), 0)
        self.assertEqual(r.stderr(), "")


# The keys that switch between the full screen and a window, and keys near
# them that must not: name, xdotool's keys, switches.
SWITCH_KEYS = (
    ("Alt+Enter", "alt+Return", True),
    ("F11", "F11", True),
    ("Enter alone", "Return", False),
    ("keypad Enter", "KP_Enter", False),
    ("Alt alone", "alt", False),
)


class SwitchKeys(unittest.TestCase):
    """From the full screen, which holds the keyboard, each key of the table
    once. One that switches gives a plain window in its place; after one
    that does not, P still reaches the same full-screen window."""

    def test_only_the_switch_keys_switch(self):
        x = Xvfb()
        self.addCleanup(x.stop)
        waves = WAVE_SETS["example"]
        guard = StopAtTimeout()
        for name, keys, switches in SWITCH_KEYS:
            with self.subTest(name), guard, Ripples(harness.BINARY, answers(waves), x=x) as r:
                r.wait_for_window()
                r.drawn_grey()
                full_screen = r.window
                self.assertTrue(override_redirect(x, top_level(x, full_screen)), "not started full screen")
                r.press(keys)
                if switches:
                    def plain():
                        shown = viewable_window(x)
                        return shown if shown and not override_redirect(x, top_level(x, shown)) else None
                    wait_until(plain, 10, "%s did not switch to a window" % name)
                    continue
                # P comes after the key: once it has paused the picture,
                # the key has been read as well.
                shown = r.paused_grey()
                self.assertTrue(frames_matching(waves, shown, r.frame_bound()), "the paused picture is no frame")
                self.assertEqual(viewable_window(x), full_screen, "%s switched the presentation" % name)
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")


if __name__ == "__main__":
    unittest.main()
