"""The real program on a private X server: what its window shows, frame by
frame, against an independent computation of the picture."""
import re
import signal
import unittest

import failure_pictures
import harness
from harness import Ripples, StopAtTimeout, Xvfb, viewable_window, wait_until
from model import Wave, frames_matching
from test_desktops import Openbox, override_redirect, top_level
from test_scaled import grab, scaled_picture, viewable_size, window_named_ripples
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
                failure_pictures.a_frame(waves, shown, r.frame_bound(), "the paused picture is no frame")
                self.assertEqual(viewable_window(x), full_screen, "%s switched the presentation" % name)
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")


def placement(x, window):
    """Where a window is on the screen, and its size, as xwininfo gives them."""
    info = x.run("xwininfo", "-id", window).stdout
    return tuple(int(re.search(r"%s:\s+(-?\d+)" % field, info).group(1))
                 for field in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


class StopInAWindow(unittest.TestCase):
    """A plain window holds neither the mode nor the keyboard: a stop leaves
    it up where the user put it, the same window, and SIGCONT goes on in it
    at the paused frame; with no window manager and under openbox, which
    would place a window mapped again anew."""

    def test_same_window_in_the_same_place(self):
        # name, options, the picture's scale on a 1280x1024 screen
        cases = (("320x200 window", ["--scale", "1", "--window"], 1), ("scaled window", ["--window"], 3))
        guard = StopAtTimeout()
        for wm in (None, Openbox):
            x = Xvfb("1280x1024x24")
            self.addCleanup(x.stop)
            if wm:
                self.addCleanup(wm(x).stop)
            for name, args, k in cases:
                # A group of its own: a stop of an orphaned group is dropped.
                with (self.subTest(name, wm=wm.__name__ if wm else "no window manager"), guard,
                      Ripples(harness.BINARY, answers(WAVE_SETS["example"]), x=x, args=args,
                              process_group=0) as r):
                    self.stop_and_go_on(x, r, k)

    def stop_and_go_on(self, x, r, k):
        window = window_named_ripples(x)
        first = placement(x, window)
        x.run("xdotool", "windowmove", window, "37", "23")  # a window manager adds its frame
        wait_until(lambda: placement(x, window) != first, 10, "the window did not move")
        x.run("xdotool", "mousemove", "--window", window, "10", "10")
        picture = viewable_size(x, "%dx%d" % (320 * k, 200 * k))
        read = lambda: scaled_picture(*grab(x, picture), 0, 0, k, k)  # noqa: E731
        harness.drawn(read)
        harness.press(x, "p")
        paused = harness.still(read)
        self.assertTrue(frames_matching(WAVE_SETS["example"], paused, r.frame_bound()),
                        "the paused picture is no frame")
        placed = placement(x, window)
        r.proc.send_signal(signal.SIGTSTP)
        wait_until(lambda: harness.proc_stat(r.proc.pid)[0] == "T", 10, "ripples did not stop")
        self.assertTrue("IsViewable" in x.run("xwininfo", "-id", window).stdout, "stopped, the window was taken down")
        self.assertEqual(placement(x, window), placed, "stopped, the window moved")
        r.proc.send_signal(signal.SIGCONT)
        wait_until(lambda: harness.proc_stat(r.proc.pid)[0] != "T", 10, "ripples did not go on")
        harness.same_picture(harness.still(read), paused, "continued, not the same frame, or no longer paused")
        self.assertEqual(window_named_ripples(x), window, "continued, in another window")
        self.assertEqual(placement(x, window), placed, "continued, the window is elsewhere")
        harness.press(x, "p")
        harness.settled(read, lambda now: now != paused, 10, "P did not resume the rings")
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), "")

if __name__ == "__main__":
    unittest.main()
