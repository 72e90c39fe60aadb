"""The Makefile's set-up for a user who cannot install: the missing Debian
packages named for an administrator, and a failure, rather than sudo's
refusal alone. The installer is replaced by `false`, so nothing is installed."""
import os
import subprocess
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
MISSING = "ripples-no-such-package-a ripples-no-such-package-b"


class CannotInstall(unittest.TestCase):
    def test_missing_packages_are_named_for_an_administrator(self):
        r = subprocess.run(["make", "-s", "-C", ROOT, "deps", "RUN_PACKAGES=make " + MISSING, "SUDO=false"],
                           capture_output=True, text=True, timeout=60)
        self.assertNotEqual(r.returncode, 0, "make deps passed without the packages")
        self.assertIn("Ask an administrator to install them:  apt-get install " + MISSING + "\n", r.stderr)


if __name__ == "__main__":
    unittest.main()
