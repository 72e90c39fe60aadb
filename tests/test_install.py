"""The installed program: the executable and its manual page, from
`cmake --install` into a temporary prefix."""
import os
import re
import subprocess
import tempfile
import unittest

import harness
from model import Wave, frames_matching

WAVES = [Wave(50, 5, 2, 160, 100)]

BUILD = os.environ.get("RIPPLES_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))


class Install(unittest.TestCase):
    def test_installed_program_and_manual_page(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True,
                           timeout=60)
            page = os.path.join(prefix, "share", "man", "man6", "ripples.6")
            shown = subprocess.run(["man", "-l", page], capture_output=True, text=True,
                                   env=dict(os.environ, MANWIDTH="80"), check=True, timeout=60)
            text = re.sub(".\b", "", shown.stdout)  # drop the overstrike of bold and underline
            for heading in ("SYNOPSIS", "DIALOGUE", "KEYS", "EXIT STATUS", "FILES", "EXAMPLES"):
                self.assertIn(heading, text)
            self.assertIn('echo "1 50 5 2 160 100" | ripples', text)

            r = harness.Ripples(os.path.join(prefix, "games", "ripples"), "1\n" + WAVES[0].answers())
            self.addCleanup(r.stop)
            r.wait_for_window()
            r.drawn_grey()
            shown = r.paused_grey()
            self.assertTrue(frames_matching(WAVES, shown, r.frame_bound()), "the paused picture is no frame")
            self.assertEqual(r.end(), 0)


if __name__ == "__main__":
    unittest.main()
