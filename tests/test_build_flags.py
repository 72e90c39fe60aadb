"""The start-up check of the floating point, built as the program is but
with the flags it guards against: a build whose products are fused into
multiply-adds refuses to run, with its line; the program's own flags pass."""
import os
import shutil
import subprocess
import tempfile
import unittest

import harness

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CXX = os.environ.get("RIPPLES_CXX") or shutil.which("c++") or "g++"
REFUSAL = ("ripples: this build's floating point is not plain double arithmetic (fused multiply-adds or x87's "
           "wider registers), so its sines would be wrong; build it with -ffp-contract=off and SSE2 or "
           "-ffloat-store -mpc64\n")
MAIN = '#include <cstdio>\n#include "core/arithmetic_check.h"\nint main() { return arithmetic_sound(stderr) ? 0 : 1; }\n'

# flags beside -O2, whether the check passes, what the machine must have
CASES = [
    ("plain", ["-ffp-contract=off"], True, None),
    ("fused_multiply_adds", ["-ffp-contract=fast", "-mfma"], False, "fma"),
]


def cpu_has(flag):
    with open("/proc/cpuinfo") as f:
        return any(line.startswith("flags") and flag in line.split() for line in f)


class ArithmeticCheck(unittest.TestCase):
    def test_each_build_refused_or_run(self):
        if harness.EMULATOR or os.uname().machine != "x86_64":
            harness.not_for_this_build(self, "the flags are x86's")
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        main = os.path.join(work.name, "main.cpp")
        with open(main, "w") as f:
            f.write(MAIN)
        for name, flags, sound, needs in CASES:
            with self.subTest(name):
                if needs == "fma" and not cpu_has("fma"):
                    self.skipTest("this processor has no fused multiply-add")
                program = os.path.join(work.name, name)
                built = harness.run_command([CXX, "-std=c++20", "-O2", *flags, "-I", os.path.join(ROOT, "src"),
                                             main, os.path.join(ROOT, "src", "core", "arithmetic_check.cpp"),
                                             "-o", program], "the build with " + " ".join(flags), timeout=120,
                                            capture_output=True, text=True)
                self.assertEqual(built.returncode, 0, built.stderr)
                ran = harness.run_command([program], timeout=30, capture_output=True, text=True)
                self.assertEqual((ran.returncode, ran.stderr), (0, "") if sound else (1, REFUSAL))


if __name__ == "__main__":
    unittest.main()
