"""The real program on a private X server: what its window shows, frame by
frame, against an independent computation of the picture."""
import collections
import time
import unittest

from harness import Ripples, cpu_seconds
from wm_close import close_window
from model import Wave, frames_matching, shown_grey

WAVE_SETS = {
    "example": [Wave(50, 5, 2, 160, 100)],
    "negative_and_fractional_speeds": [Wave(40, 5, -3, 60, 50), Wave(30, 7, 1.5, 250, 150),
                                       Wave(30, 3, 2, 160.3, 100.7)],
    "twelve_waves": [Wave(12, 3 + i % 5, 1 + i % 3, 25 * i + 10, 15 * i + 20) for i in range(12)],
}


def answers(waves):
    return "%d\n" % len(waves) + "".join(w.answers() for w in waves)


class Screen(unittest.TestCase):
    def start(self, waves):
        r = Ripples(answers(waves))
        self.addCleanup(r.stop)
        r.wait_for_window()
        return r

    def paused_frame(self, r, waves):
        """Pause, grab, and find which frame numbers the picture is."""
        r.press("p")
        time.sleep(0.15)
        shown = r.grey()
        bound = int((time.monotonic() - r.started) * 75) + 10
        return shown, frames_matching(waves, shown, bound)

    def test_paused_picture_is_an_exact_frame_and_resumes(self):
        for name, waves in WAVE_SETS.items():
            with self.subTest(name):
                r = self.start(waves)
                time.sleep(0.8)
                shown, frames = self.paused_frame(r, waves)
                self.assertTrue(frames, "the picture is no frame of these waves")
                time.sleep(0.3)
                self.assertEqual(r.grey(), shown, "a paused picture must stand still")
                r.press("p")
                time.sleep(0.3)
                self.assertNotEqual(r.grey(), shown, "after P the rings move again")
                again, later = self.paused_frame(r, waves)
                self.assertTrue(later and max(later) > min(frames))
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")

    def test_slots_ten_and_eleven_stand_still(self):
        waves = WAVE_SETS["twelve_waves"]
        r = self.start(waves)
        time.sleep(0.5)
        shown, frames = self.paused_frame(r, waves)
        self.assertTrue(frames)
        bound = max(frames) + 10
        self.assertEqual(frames_matching(waves, shown, bound, moving=12), [])
        self.assertEqual(r.end(), 0)

    def test_plain_window_and_its_close_button(self):
        waves = WAVE_SETS["example"]
        r = Ripples(answers(waves), allegro_config="[graphics]\ngfx_card = XWIN\n")
        self.addCleanup(r.stop)
        r.wait_for_window()
        time.sleep(0.5)
        _, frames = self.paused_frame(r, waves)
        self.assertTrue(frames, "the plain window shows the same picture")
        close_window(r.x.display, int(r.window, 16))
        self.assertEqual(r.wait(timeout=5), 0)
        self.assertEqual(r.stderr(), "")

    def test_no_wave_is_uniform_grey(self):
        for count in ("0", "-2", "none"):
            with self.subTest(count):
                r = Ripples(count + "\n")
                self.addCleanup(r.stop)
                r.wait_for_window()
                time.sleep(0.3)
                shown = r.grey()
                self.assertEqual(set(shown), {shown_grey(128)}, collections.Counter(shown))
                r.press("p")
                time.sleep(0.2)
                self.assertEqual(set(r.grey()), {shown_grey(128)})
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stdout(), "How many waves would you like ? ")

    def test_frame_rate_is_the_display_refresh_and_the_wait_sleeps(self):
        waves = [Wave(50, 5, 2, 100, 80), Wave(40, 7, 3, 220, 130)]
        r = self.start(waves)
        time.sleep(0.5)
        _, first = self.paused_frame(r, waves)
        self.assertEqual(len(first), 1, first)
        resumed = time.monotonic()
        r.press("p")
        cpu0 = cpu_seconds(r.proc.pid)
        time.sleep(3.0)
        cpu = (cpu_seconds(r.proc.pid) - cpu0) / (time.monotonic() - resumed)
        paused = time.monotonic()
        r.press("p")
        time.sleep(0.15)
        shown = r.grey()
        later = [n for n in frames_matching(waves, shown, first[0] + 300) if n > first[0]]
        self.assertEqual(len(later), 1, later)
        rate = (later[0] - first[0]) / (paused - resumed)
        print("\nframes shown per second %.1f, process CPU %.0f%%" % (rate, cpu * 100))
        self.assertGreaterEqual(rate, 60, rate)
        self.assertLessEqual(rate, 72, rate)
        self.assertLess(cpu, 0.6, "the process should sleep between frames, not spin")
        self.assertEqual(r.end(), 0)


if __name__ == "__main__":
    unittest.main()
