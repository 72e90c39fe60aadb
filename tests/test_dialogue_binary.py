"""The console dialogue of the real binary, its standard input from a pipe,
from ordinary answers to inputs far outside the prompted ranges: the exact
bytes it writes, the picture it then shows, and its exit status after Esc."""
import math
import subprocess
import unittest

import failure_pictures
import harness
from harness import Ripples, Xvfb, asked, wait_for_end, wait_until_reading_standard_input
from model import RAMP_GREYS, Wave, shown_grey
from test_robustness import ENDING_SIGNALS

CAP = "ripples: at most 15 waves can be shown; asking for 15\n"
EXAMPLE = (50, 5, 2, 160, 100)
nan, inf = math.nan, math.inf

# How the picture is checked: no wave (or only silent ones, which nothing
# was read into) shows grey 128 everywhere, running and paused; frame(...)
# means the paused picture is an exact frame of these waves (amplitude,
# frequency, speed, x, y as the program stores them after reading).
UNIFORM = ("uniform", ())


def frame(*waves):
    return ("frame", waves)


CASES = [
    # name, standard input, standard output, standard error, picture
    ("two_waves", "2\n50\n5\n2\n160\n100\n50\n5\n2\n160\n100\n", asked(2), "", frame(EXAMPLE, EXAMPLE)),
    ("one_line", "1 50 5 2 160 100", asked(1), "", frame(EXAMPLE)),
    ("empty_lines_skipped", "\n\n1\n\n50\n5\n\n2\n160\n100\n", asked(1), "", frame(EXAMPLE)),
    ("count_zero", "0\n", asked(0), "", UNIFORM),
    ("count_zero_at_the_end", "0", asked(0), "", UNIFORM),
    ("count_negative", "-3\n", asked(0), "", UNIFORM),
    ("count_minus_one", "-1", asked(0), "", UNIFORM),
    ("count_most_negative", "-99999999999999999999", asked(0), "", UNIFORM),
    ("count_not_a_number", "many\n", asked(0), "", UNIFORM),
    ("text", "lots of waves please", asked(0), "", UNIFORM),
    ("no_input", "", asked(0), "", UNIFORM),
    ("count_2x", "2x\n", asked(2), "", UNIFORM),
    ("binary_bytes", "3\x00\xff\x01\x80\x7f\x1b[2J", asked(3), "", UNIFORM),
    # a failed answer stores nothing and stays unread: every later one fails too
    ("bad_answer_midway", "2\n50\nfive\n2\n160\n100\n", asked(2), "", frame((50, 0, 1, 0, 0), (0, 0, 1, 0, 0))),
    ("input_ends_midway", "1\n50\n5\n", asked(1), "", frame((50, 5, 1, 0, 0))),
    ("cut_short", "3 50 5 2 160 100 40 7", asked(3), "", frame(EXAMPLE, (40, 7, 1, 0, 0), (0, 0, 1, 0, 0))),
    ("speed_zero", "1 50 5 0 160 100", asked(1), "", frame((50, 5, 1, 160, 100))),
    ("speed_minus_zero", "1 50 5 -0 160 100", asked(1), "", frame((50, 5, 1, 160, 100))),
    ("speed_small", "1 50 5 0.001 160 100", asked(1), "", frame((50, 5, 0.001, 160, 100))),
    ("speed_nan", "1 50 5 nan 160 100", asked(1), "", frame((50, 5, nan, 160, 100))),
    ("minus_zero", "1 -0 -0 -0 -0 -0", asked(1), "", frame((-0.0, -0.0, 1, -0.0, -0.0))),
    ("nan_everywhere", "1 nan nan nan nan nan", asked(1), "", frame((nan,) * 5)),
    ("infinities", "2 inf inf inf inf inf -inf -inf -inf -inf -inf", asked(2), "",
     frame((inf,) * 5, (-inf,) * 5)),
    ("huge_exponents", "2 1e38 1e38 1e38 1e38 1e38 -1e300 1e-300 1e300 -1e39 1e999", asked(2), "",
     frame((1e38,) * 5, (-inf, 0, inf, -inf, inf))),
    ("speeds_beyond_the_wrap", "2 50 5 -9000 160 100 50 5 9000 10 10", asked(2), "",
     frame((50, 5, -9000, 160, 100), (50, 5, 9000, 10, 10))),
    ("centres_far_away", "2 50 5 2 1e6 -1e6 50 5 2 30000 100", asked(2), "",
     frame((50, 5, 2, 1e6, -1e6), (50, 5, 2, 30000, 100))),
    ("loud_sum", "3 1e9 5 2 160 100 1e9 7 2 10 10 1e9 3 -2 300 190", asked(3), "",
     frame((1e9, 5, 2, 160, 100), (1e9, 7, 2, 10, 10), (1e9, 3, -2, 300, 190))),
    ("count_fifteen", "15 " + "50 5 2 160 100 " * 15, asked(15), "", frame(*[EXAMPLE] * 15)),
    ("count_sixteen", "16 " + "50 5 2 160 100 " * 16, asked(15), CAP, frame(*[EXAMPLE] * 15)),
    ("count_twenty", "20\n" + "50 5 2 160 100\n" * 20, asked(15), CAP, frame(*[EXAMPLE] * 15)),
    ("count_largest", "2147483647", asked(15), CAP, UNIFORM),
    ("count_overflowing", "99999999999999999999", asked(15), CAP, UNIFORM),
    ("count_past_32_bits", "4294967297", asked(15), CAP, UNIFORM),
]

GREY_128 = shown_grey(128)
_waves = {}


def model_wave(params):
    """The model of one wave, built once for all the cases that share it."""
    key = repr(params)  # -0.0 and 0.0 apart, NaN equal to itself
    if key not in _waves:
        _waves[key] = Wave(*params)
    return _waves[key]


class DialogueThroughThePipe(unittest.TestCase):
    def check_picture(self, r, picture):
        kind, waves = picture
        if kind == "uniform":
            # Allegro's mode set clears the screen through a colour table it
            # has not filled yet, so the new window can show one colour for
            # a moment before any palette: a read that is not grey is not
            # yet the program's picture.
            harness.settled(r.grey, lambda greys: set(greys) == {GREY_128}, 10,
                            "the running picture never was all grey 128")
        else:
            self.assertLessEqual(set(r.drawn_grey()), RAMP_GREYS, "every pixel one of the ramp's greys")
        shown = r.paused_grey()
        self.assertLessEqual(set(shown), RAMP_GREYS, "every pixel one of the ramp's greys")
        if kind == "uniform":
            self.assertEqual(set(shown), {GREY_128})
        else:
            model = [model_wave(w) for w in waves]
            failure_pictures.a_frame(model, shown, r.frame_bound(), "the picture is no frame of these waves")

    def test_bytes_written_picture_and_exit_status(self):
        guard = harness.StopAtTimeout()
        for name, stdin, stdout, stderr, picture in CASES:
            with self.subTest(name), guard:
                # Some of these sums flash; the held start has its own suite.
                r = Ripples(harness.BINARY, stdin, args=harness.ONE_TO_ONE + ("--allow-flashing",))
                self.addCleanup(r.stop)
                r.wait_for_window()
                self.check_picture(r, picture)
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stdout(), stdout)
                self.assertEqual(r.stderr(), stderr)

    def test_no_display_is_a_one_line_error(self):
        r = Ripples(harness.BINARY, "1 50 5 2 160 100", env={"DISPLAY": ":9999"})
        self.addCleanup(r.stop)
        self.assertEqual(r.wait(timeout=10), 1)
        self.assertEqual(r.stdout(), "")
        self.assertEqual(r.stderr(), "ripples: no display could be opened (is DISPLAY set?)\n")


class SignalWhileAsking(unittest.TestCase):
    """Each signal that ends the run, sent while the dialogue waits for an
    answer: the notice names it, with both digits of its number."""

    def test_notice_and_end_by_each_signal(self):
        x = Xvfb()
        self.addCleanup(x.stop)
        guard = harness.StopAtTimeout()
        for sig in ENDING_SIGNALS:
            with self.subTest(sig.name), guard:
                proc = subprocess.Popen(harness.command(harness.BINARY), stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=x.env)
                self.addCleanup(harness.stop_process, proc)
                self.addCleanup(proc.stdin.close)
                self.addCleanup(proc.stderr.close)
                proc.stdin.write(b"2\n50\n")
                proc.stdin.flush()
                wait_until_reading_standard_input(proc.pid, harness.BINARY)
                proc.send_signal(sig)
                self.assertEqual(wait_for_end(proc, timeout=20), -sig)
                self.assertEqual(harness.program_stderr(proc.stderr.read().decode("latin-1")),
                                 "Shutting down Allegro due to signal #%d\n" % sig)


if __name__ == "__main__":
    unittest.main()
