"""The console dialogue of the real binary, its standard input from a pipe:
the exact bytes it writes, and its exit status after Esc."""
import unittest

from harness import Ripples

COUNT = "How many waves would you like ? "


# The five questions of a wave, each ending in the blank after its colon.
WAVE_PROMPTS = [
    "Enter the amplitude : (0 to 200) eg. 50 : ",
    "Enter the frequency : (0 to 50) eg. 5 : ",
    "Enter the wavespeed : (-20 to 20  NOT 0) eg. 2 : ",
    "Enter the X position of the wave : (0 to 320) eg. 160 : ",
    "Enter the Y position of the wave : (0 to 200) eg. 100 : ",
]


def wave_prompts(n):
    return "Enter some information about wave number : %d\n" % n + "".join(WAVE_PROMPTS)


def asked(n):
    return COUNT + "".join(wave_prompts(i + 1) for i in range(n))


CASES = [
    # name, standard input, expected standard output, expected standard error
    ("two_waves", "2\n50\n5\n2\n160\n100\n50\n5\n2\n160\n100\n", asked(2), ""),
    ("one_line", "1 50 5 2 160 100", asked(1), ""),
    ("empty_lines_skipped", "\n\n1\n\n50\n5\n\n2\n160\n100\n", asked(1), ""),
    ("count_zero", "0\n", asked(0), ""),
    ("count_negative", "-3\n", asked(0), ""),
    ("count_not_a_number", "many\n", asked(0), ""),
    ("count_2x", "2x\n", asked(2), ""),
    ("bad_answer_midway", "2\n50\nfive\n2\n160\n100\n", asked(2), ""),
    ("input_ends_midway", "1\n50\n5\n", asked(1), ""),
    ("no_input", "", asked(0), ""),
    ("speed_zero", "1 50 5 0 160 100", asked(1), ""),
    ("speed_minus_zero", "1 50 5 -0 160 100", asked(1), ""),
    ("speed_small", "1 50 5 0.001 160 100", asked(1), ""),
    ("speed_nan", "1 50 5 nan 160 100", asked(1), ""),
    ("count_twenty", "20\n" + "50 5 2 160 100\n" * 20, asked(15),
     "ripples: at most 15 waves can be shown; asking for 15\n"),
]


class DialogueThroughThePipe(unittest.TestCase):
    def test_bytes_written_and_exit_status(self):
        for name, stdin, stdout, stderr in CASES:
            with self.subTest(name):
                r = Ripples(stdin)
                self.addCleanup(r.stop)
                r.wait_for_window()
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stdout(), stdout)
                self.assertEqual(r.stderr(), stderr)

    def test_no_display_is_a_one_line_error(self):
        r = Ripples("1 50 5 2 160 100", env={"DISPLAY": ":9999"})
        self.addCleanup(r.stop)
        self.assertEqual(r.wait(timeout=10), 1)
        self.assertEqual(r.stdout(), "")
        self.assertEqual(r.stderr(), "ripples: no display could be opened (is DISPLAY set?)\n")


if __name__ == "__main__":
    unittest.main()
