"""The installed program: the executable and its manual page, from
`cmake --install` into ~/.local of a new user's home, found through the PATH
a Debian login shell sets there."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness
from model import Wave, frames_matching

WAVES = [Wave(50, 5, 2, 160, 100)]

BUILD = os.environ.get("RIPPLES_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))


class Install(unittest.TestCase):
    def test_installed_program_and_manual_page(self):
        with tempfile.TemporaryDirectory() as home:
            # A new user's home: Debian's skeleton .profile, which puts
            # ~/.local/bin on the PATH once it exists.
            shutil.copy("/etc/skel/.profile", os.path.join(home, ".profile"))
            prefix = os.path.join(home, ".local")
            subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True,
                           timeout=60)
            login = subprocess.run(["env", "-i", "HOME=" + home, "bash", "-l", "-c",
                                    "command -v ripples; man -w 6 ripples"],
                                   capture_output=True, text=True, timeout=60)
            found = login.stdout.splitlines()
            self.assertEqual(found, [os.path.join(prefix, "bin", "ripples"),
                                     os.path.join(prefix, "share", "man", "man6", "ripples.6")],
                             "a login shell does not find the program and its page (a build configured when "
                             "games/ was the default keeps it: cmake -U RIPPLES_GAMESDIR): " + login.stdout + login.stderr)

            shown = subprocess.run(["man", "-l", found[1]], capture_output=True, text=True,
                                   env=dict(os.environ, MANWIDTH="80"), check=True, timeout=60)
            text = re.sub(".\b", "", shown.stdout)  # drop the overstrike of bold and underline
            for heading in ("SYNOPSIS", "DIALOGUE", "KEYS", "EXIT STATUS", "FILES", "EXAMPLES"):
                self.assertIn(heading, text)
            self.assertIn('echo "1 50 5 2 160 100" | ripples', text)

            r = harness.Ripples(found[0], "1\n" + WAVES[0].answers())
            self.addCleanup(r.stop)
            r.wait_for_window()
            r.drawn_grey()
            shown = r.paused_grey()
            self.assertTrue(frames_matching(WAVES, shown, r.frame_bound()), "the paused picture is no frame")
            self.assertEqual(r.end(), 0)

if __name__ == "__main__":
    unittest.main()
