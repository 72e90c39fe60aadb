"""The core's flash check against the rule computed again from the model's
frames, for every wave set of the unit tests' table: the changes each
sampled pixel counts in its busiest second, and whether the sets that
flash have flashing pixels over more than a quarter of a 10-degree field."""
import os
import re
import subprocess
import unittest

import flash_model
import harness
from model import Wave

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ.get("RIPPLES_BUILD_DIR", os.path.join(HERE, "..", "build"))
# Every 8th column and row, from the 4th: a 40 x 25 grid.
STEP = 8
GRID = [rx * 200 + ry for rx in range(4, 320, STEP) for ry in range(4, 200, STEP)]
FIELD = (106 // STEP, 66 // STEP)  # the field, in grid points


def table():
    with open(os.path.join(HERE, "flash_cases.h")) as f:
        text = f.read()
    cases = []
    for flashes, parts in re.findall(r'\{(true|false), ((?:"[^"]*"\s*)+)\}', text):
        cases.append((flashes == "true", "".join(re.findall(r'"([^"]*)"', parts))))
    return cases


def waves_of(answers):
    numbers = [float(n) for n in answers.split()]
    count = int(numbers[0])
    return [Wave(*numbers[1 + 5 * i:6 + 5 * i]) for i in range(count)]


def probe(answers):
    path = os.path.join(BUILD, "tests", "flash_probe")
    out = subprocess.run(harness.EMULATOR + [path], input=answers.encode() + b"\n", capture_output=True, timeout=60,
                         check=True).stdout.decode().split("\n")
    flashes, rate, area = out[0].split()
    changes = bytes.fromhex(out[1])
    return flashes == "1", float(rate), changes


def fills_a_field(flashing):
    cols, rows = 320 // STEP, 200 // STEP
    fw, fh = FIELD
    for c in range(cols - fw + 1):
        for r in range(rows - fh + 1):
            inside = sum(flashing[(c + i) * rows + r + j] for i in range(fw) for j in range(fh))
            if 4 * inside > fw * fh:
                return True
    return False


class FlashAgainstModel(unittest.TestCase):
    def test_table(self):
        cases = table()
        self.assertGreater(len(cases), 20, "the table was not read from flash_cases.h")
        for flashes, answers in cases:
            with self.subTest(answers=answers):
                lum = flash_model.series(waves_of(answers), GRID)
                most = [flash_model.most_in_a_second(flash_model.counted_frames(lum[p])) for p in GRID]
                core_flashes, _, changes = probe(answers)
                wrong = [(p, most[i], changes[p]) for i, p in enumerate(GRID) if most[i] != changes[p]]
                self.assertEqual(wrong[:5], [], "pixel, changes by the model, by the core")
                flashing = [m >= flash_model.FLASHING for m in most]
                self.assertEqual(fills_a_field(flashing), flashes, "the model's verdict against the table")
                self.assertEqual(core_flashes, flashes, "the core's verdict against the table")


if __name__ == "__main__":
    harness.main()
