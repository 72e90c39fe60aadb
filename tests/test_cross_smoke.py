"""One run of a build for another processor, on a private X server (under
the emulator that RIPPLES_EMULATOR names, if any): its window opens, a
paused picture is an exact frame of the model, and Esc ends the run with
status 0. A wrong rounding anywhere in the synthesis or the frame shows
here as a picture that is no frame at all."""
import time
import unittest

from harness import BINARY, Ripples, wait_until
from model import Wave, frames_matching

# Twelve waves: periods that do and do not divide the table, mixed speeds,
# and two slots past the ten that move.
WAVES = [Wave(12, 3 + i % 5, 1 + i % 3, 25 * i + 10, 15 * i + 20) for i in range(12)]

# Frames are shown at most this often; under emulation far less often.
MOST_FRAMES_PER_SECOND = 75


class CrossSmoke(unittest.TestCase):
    def test_paused_picture_is_an_exact_frame_and_esc_ends_it(self):
        answers = "%d\n" % len(WAVES) + "".join(w.answers() for w in WAVES)
        r = Ripples(BINARY, answers)
        self.addCleanup(r.stop)
        r.wait_for_window(timeout=60)

        def grey_shown():  # the window may show before the grey ramp is loaded
            shot = r.grab()
            return shot[0::3] == shot[1::3] == shot[2::3]

        wait_until(grey_shown, 60, "the window never showed a grey picture")
        first = r.grey()
        wait_until(lambda: r.grey() != first, 60, "the rings never moved")
        r.press("p")

        def still():
            a = r.grey()
            return [a] if r.grey() == a else None

        shown = wait_until(still, 30, "the picture never stood still after P")[0]
        bound = int((time.monotonic() - r.started) * MOST_FRAMES_PER_SECOND) + 10
        self.assertTrue(frames_matching(WAVES, shown, bound), "the paused picture is no frame of these waves")
        self.assertEqual(r.end(), 0)


if __name__ == "__main__":
    unittest.main()
