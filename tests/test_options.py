"""The command line, answered before Allegro starts: run with no display, so
that a case which wrongly went on to the dialogue or the display shows."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

import harness

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BUILD = os.environ.get("RIPPLES_BUILD_DIR", os.path.join(ROOT, "build"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import options_doc  # noqa: E402  (the one description of the options)

OPTIONS_TXT = os.path.join(ROOT, "doc", "options.txt")
# A good value for each kind of value an option's label names.
SAMPLE_VALUES = {"N": "2", "square|4:3": "4:3"}
HINT = "Try 'ripples --help' for more information.\n"
PROMPT = "How many waves"
SCALE = "ripples: --scale takes a whole number from 1 to 16"
ASPECT = "ripples: --aspect takes square or 4:3"


def project_version():
    """The version in the project's CMakeLists.txt, the one source of it."""
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(ripples VERSION ([0-9.]+)", f.read()).group(1)


def run(*args, stdout=subprocess.PIPE):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([os.path.abspath(harness.BINARY), *args], input=b"1 50 5 2 160 100\n",
                          stdout=stdout, stderr=subprocess.PIPE, env=env, timeout=30)


HELP, VERSION = "help", "version"
# arguments, exit status, what standard output holds, standard error
CASES = [
    (["--help"], 0, HELP, ""),
    (["-h"], 0, HELP, ""),
    (["--help", "--bogus"], 0, HELP, ""),  # acted on as soon as it is seen
    (["-h", "1", "50"], 0, HELP, ""),
    (["--version"], 0, VERSION, ""),
    (["--version", "--help"], 0, VERSION, ""),
    (["--bogus"], 2, "", "ripples: unrecognized option '--bogus'\n" + HINT),
    (["--bogus", "--help"], 2, "", "ripples: unrecognized option '--bogus'\n" + HINT),
    (["-x", "--version"], 2, "", "ripples: unrecognized option '-x'\n" + HINT),
    (["--help=all"], 2, "", "ripples: unrecognized option '--help=all'\n" + HINT),
    (["--he"], 2, "", "ripples: unrecognized option '--he'\n" + HINT),  # no abbreviations
    ([""], 2, "", "ripples: unexpected argument ''\n" + HINT),
    (["-"], 2, "", "ripples: unexpected argument '-'\n" + HINT),
    (["1", "50", "5", "2", "160", "100"], 2, "", "ripples: unexpected argument '1'\n" + HINT),
    # The display's options: a bad value is one line, and stops the run
    # before anything else, read left to right like the rest.
    (["--window", "--help"], 0, HELP, ""),
    (["--scale", "4", "--aspect=4:3", "--version"], 0, VERSION, ""),
    (["--scale", "0"], 2, "", SCALE + ", not '0'\n"),
    (["--scale", "17"], 2, "", SCALE + ", not '17'\n"),
    (["--scale=100000000000000000000"], 2, "", SCALE + ", not '100000000000000000000'\n"),
    (["--scale", "-1"], 2, "", SCALE + ", not '-1'\n"),
    (["--scale", "2.5"], 2, "", SCALE + ", not '2.5'\n"),
    (["--scale", " 2"], 2, "", SCALE + ", not ' 2'\n"),
    (["--scale="], 2, "", SCALE + ", not ''\n"),
    (["--scale"], 2, "", SCALE + "\n"),
    (["--scale", "--help"], 2, "", SCALE + ", not '--help'\n"),
    (["--scale", "17", "--help"], 2, "", SCALE + ", not '17'\n"),
    (["--aspect", "16:9"], 2, "", ASPECT + ", not '16:9'\n"),
    (["--aspect=Square"], 2, "", ASPECT + ", not 'Square'\n"),
    (["--aspect"], 2, "", ASPECT + "\n"),
    (["--window", "--aspect", "4:3", "--bogus"], 2, "", "ripples: unrecognized option '--bogus'\n" + HINT),
    (["--fullscreen=yes"], 2, "", "ripples: unrecognized option '--fullscreen=yes'\n" + HINT),
    (["--scales", "2"], 2, "", "ripples: unrecognized option '--scales'\n" + HINT),
    (["--scale", "4", "5"], 2, "", "ripples: unexpected argument '5'\n" + HINT),
    # Echoed with what a terminal would act on escaped: an escape sequence,
    # the one-byte CSI alone and in UTF-8; text beyond ASCII as it is.
    (["--aspect=\x1b[2J\x1b]0;x\x07"], 2, "", ASPECT + ", not '\\x1b[2J\\x1b]0;x\\x07'\n"),
    (["--scale", "\udc9b31m"], 2, "", SCALE + ", not '\\x9b31m'\n"),
    (["--\u009b31m\tcaf\u00e9"], 2, "", "ripples: unrecognized option '--\\xc2\\x9b31m\\x09caf\u00e9'\n" + HINT),
]

# Good values of the display's options: the run goes on to the display.
GOOD = [["--fullscreen"], ["--window"], ["--scale", "1"], ["--scale=16"], ["--scale", "07"],
        ["--aspect", "square"], ["--aspect=4:3"], ["--window", "--fullscreen", "--scale", "3", "--aspect", "4:3"]]


class Options(unittest.TestCase):
    def test_cases(self):
        help_text = None
        for args, status, out, err in CASES:
            with self.subTest(args=args):
                r = run(*args)
                stdout, stderr = r.stdout.decode(), r.stderr.decode()
                self.assertNotIn(PROMPT, stdout, "no question is asked")
                self.assertEqual(stderr, err)
                self.assertEqual(r.returncode, status)
                if out == VERSION:
                    self.assertEqual(stdout, "ripples %s\n" % project_version())
                elif out == HELP:
                    help_text = help_text or stdout
                    self.assertEqual(stdout, help_text, "the same help every way it is asked")
                else:
                    self.assertEqual(stdout, out)
        self.assertIsNotNone(help_text)

    def test_help_tells_the_usage_the_keys_and_the_manual(self):
        text = run("--help").stdout.decode()
        self.assertTrue(text.startswith("Usage: ripples [--help | --version]\n"), text)
        for needed in ("-h, --help", "--version", "amplitude, frequency, speed and centre",
                       "  P ", "  Esc ", "man 6 ripples", "--fullscreen", "--window", "--scale N", "1 to 16",
                       "--aspect square|4:3", "Alt+Enter", "F11"):
            self.assertIn(needed, text)
        self.assertLessEqual(max(len(line) for line in text.splitlines()), 80)

    def test_unwritable_output_fails(self):
        for args in (["--help"], ["--version"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                r = run(*args, stdout=full)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr.decode(), "ripples: cannot write the output\n")

    def test_no_arguments_goes_on_to_the_display(self):
        r = run()
        self.assertEqual(r.returncode, 1)
        self.assertIn("no display could be opened", r.stderr.decode())

    def test_good_display_options_go_on_to_the_display(self):
        for args in GOOD:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr.decode(), "ripples: no display could be opened (is DISPLAY set?)\n")



class Described(unittest.TestCase):
    """--help, the manual page and the README's table are made from
    doc/options.txt; the program must take every option described there,
    and nothing else."""

    @classmethod
    def setUpClass(cls):
        cls.usage, _, cls.options = options_doc.parse(OPTIONS_TXT)

    def test_help_shows_the_described_options(self):
        text = run("--help").stdout.decode()
        self.assertTrue(text.startswith(options_doc.help_usage(self.usage)), text)
        self.assertIn("Options:\n" + options_doc.help_list(self.options) + "\n", text)

    def test_readme_table_is_the_described_options(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            table = options_doc.readme_split(f.read())[1]
        self.assertEqual(table, options_doc.readme_table(self.options),
                         "the README's table of options is not doc/options.txt's: run make readme-options")

    def test_manual_page_is_the_described_options(self):
        with tempfile.TemporaryDirectory() as work:
            made = os.path.join(work, "ripples.6")
            options_doc.man(OPTIONS_TXT, os.path.join(ROOT, "doc", "ripples.6.in"), project_version(), made)
            with open(made, encoding="utf-8") as f:
                expected = f.read()
        with open(os.path.join(BUILD, "ripples.6"), encoding="utf-8") as f:
            self.assertEqual(f.read(), expected, "the built manual page is not made from doc/options.txt")
        for option in self.options:
            self.assertIn(".TP\n" + "\n".join(option["man"]) + "\n", expected)

    def test_program_takes_exactly_the_described_options(self):
        with open(os.path.join(ROOT, "src", "desktop", "options.cpp"), encoding="utf-8") as f:
            code = re.sub(r"//.*", "", f.read())  # the option names in the code, not its comments
        taken = set(re.findall(r'"(--?[a-z][a-z-]*)"', code))
        described = {name for option in self.options for name in re.findall(r"--?[a-z][a-z-]*", option["label"])}
        self.assertEqual(taken, described, "options the program takes and doc/options.txt describes differ")
        for option in self.options:
            args = [option["name"]]
            value = option["label"].split()[-1]
            if value in SAMPLE_VALUES:
                args.append(SAMPLE_VALUES[value])
            with self.subTest(args=args):
                r = run(*args, "--version")
                self.assertEqual((r.returncode, r.stderr.decode()), (0, ""))


if __name__ == "__main__":
    unittest.main()
