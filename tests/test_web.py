"""The page in headless Chromium, as a visitor meets it: the console
dialogue typed into its panel for the console program's own table of cases,
the picture read back from the canvas against the independent model, P, Esc
and the link, served over HTTP on the loopback and opened from disk."""
import math
import os
import re
import struct
import subprocess
import tempfile
import time
import unittest
import urllib.parse

from browser import Browser, StaticServer
from f32 import f32
from harness import COUNT_PROMPT, WAVE_PROMPTS, asked
from model import Wave, offsets_after, picture, shown_grey
from test_dialogue_binary import CASES

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE_DIR = os.environ.get("RIPPLES_WEB_DIR", os.path.join(HERE, "..", "build-web"))
DUMP_TABLES = os.environ.get("RIPPLES_DUMP_TABLES", os.path.join(HERE, "..", "build", "tests", "dump_tables"))
MODULES = ("simd128", "portable")  # the page's two modules: with the SIMD128 lanes kernel, and without
GREY_128 = shown_grey(128)

# Wave sets whose paused frames are checked on every pixel: answers, frame.
FIFTEEN = "15 " + " ".join("%d %d %d %d %d" % (30 + 7 * i, 2 + i % 9, (-1) ** i * (1 + i % 4), (41 * i) % 320,
                                                (67 * i) % 200) for i in range(15))
FRAME_SETS = [
    ("example", "1 50 5 2 160 100", 100),
    ("two sources, on the ring of index 4320", "2 40 12 2 100 100 40 12 2 220 100", 3),
    ("fifteen waves, five of them still", FIFTEEN, 37),
    ("speeds beyond the wrap length", "2 50 5 -9000 160 100 50 5 9000 10 10", 3),
    ("centres beyond the folded tables", "2 50 5 2 1e6 -1e6 50 5 2 30000 100", 2),
    ("sums beyond the 16-bit lanes", "3 1e9 5 2 160 100 1e9 7 2 10 10 1e9 3 -2 300 190", 2),
]

IS_PICTURE = "!document.getElementById('picture').hidden"
IS_DIALOGUE = "!document.getElementById('console').hidden"
ADVANCES = "window.ripplesStats.advances"


def model_waves(answers):
    """The waves the answers enter: count, then five numbers a wave."""
    numbers = answers.split()
    count = int(numbers[0])
    return [Wave(*map(float, numbers[1 + 5 * i:6 + 5 * i])) for i in range(count)]


def address(text):
    """Text as the address holds it: every byte but letters and digits escaped."""
    return urllib.parse.quote(text.encode("latin-1"), safe="")


def stored(v):
    """A float as the dialogue stores it, comparable with NaN and -0 apart."""
    return struct.pack("<f", f32(v)) if not math.isnan(v) else b"nan"


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(PAGE_DIR, "ripples.html")):
            raise unittest.SkipTest("no built page in %s (make web)" % PAGE_DIR)
        cls.server = StaticServer(PAGE_DIR)
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def setUp(self):
        self.browser.errors.clear()

    def tearDown(self):
        self.assertEqual(self.browser.errors, [], "the page reported errors")

    def open(self, url, ready=IS_DIALOGUE + " || " + IS_PICTURE):
        """A fresh page: through about:blank, as a new fragment alone would
        only change the page's address."""
        self.browser.goto("about:blank")
        self.browser.wait_for("location.href === 'about:blank'", 10, "about:blank did not open")
        self.browser.goto(url)
        self.browser.wait_for("document.readyState === 'complete' && document.getElementById('transcript') && ("
                              + ready + ")", 30, "the page did not start: " + url)

    def page(self, query="", fragment=""):
        return self.server.url + "index.html" + query + ("#" + fragment if fragment else "")

    def transcript(self):
        return self.browser.evaluate("Array.from(document.getElementById('transcript').children,"
                                     " s => [s.className, s.textContent])")

    def answer(self, text, end=False):
        self.browser.type_text(text)
        self.browser.press("d" if end else "Enter", ctrl=end)

    def type_dialogue(self, stdin):
        """Types stdin a line at a time, as a terminal passes it on, while the
        dialogue asks; where the answers end, Ctrl+D ends them as a closed
        pipe does. Returns what was typed before the picture began."""
        lines = stdin.split("\n")
        typed = ""
        for i, text in enumerate(lines):
            if not self.browser.evaluate(IS_DIALOGUE):
                break
            last = i == len(lines) - 1
            if last and text == "":
                self.answer("", end=True)
            else:
                self.answer(text, end=last)
                typed += text + ("" if last else "\n")
        self.browser.wait_for(IS_PICTURE, 10, "the picture did not begin after the answers")
        return typed

    def link_answers(self):
        self.browser.evaluate("document.getElementById('copy').click()")
        link = self.browser.evaluate("document.getElementById('link').value")
        self.assertTrue(link.startswith(self.browser.evaluate("location.href.split(/[?#]/)[0]") + "#"), link)
        return link

    def grey_pixels(self):
        """The canvas's greys in the model's order, column by column; each
        pixel must be an opaque grey."""
        rgba = self.browser.canvas_rgba()
        self.assertEqual(len(rgba), 320 * 200 * 4)
        reds, greens, blues, alphas = rgba[0::4], rgba[1::4], rgba[2::4], rgba[3::4]
        self.assertTrue(reds == greens == blues, "every pixel a grey")
        self.assertEqual(set(alphas), {255})
        return [reds[ry * 320 + rx] for rx in range(320) for ry in range(200)]

    def assert_frame(self, waves, n, what):
        shown = self.grey_pixels()
        want = picture(waves, offsets_after(waves, n))
        wrong = [p for p in range(64000) if shown[p] != want[p]]
        self.assertEqual(wrong, [], "%s, frame %d: %d pixels differ from the model, first at column %d row %d"
                         % (what, n, len(wrong), wrong[0] // 200, wrong[0] % 200) if wrong else what)

    def wait_paused(self):
        """Until the advances stop, and return how many there were."""
        last = self.browser.evaluate(ADVANCES)
        deadline = time.monotonic() + 10
        while True:
            time.sleep(0.2)
            now = self.browser.evaluate(ADVANCES)
            if now == last:
                return now
            self.assertLess(time.monotonic(), deadline, "the motion did not stop")
            last = now


class Dialogue(PageTest):
    def check_waves(self, picture_kind, waves):
        """The waves entered, through the link of what is on screen; or the
        uniform grey of no (or only silent) waves."""
        if picture_kind == "uniform":
            self.browser.wait_for("window.ripplesStats.drawn > 0", 10, "no frame drawn")
            self.assertEqual(set(self.grey_pixels()), {GREY_128})
            return
        numbers = self.link_answers().split("#", 1)[1].split(",")
        self.assertEqual(int(numbers[0]), len(waves))
        self.assertEqual([stored(float(v)) for v in numbers[1:]], [stored(v) for w in waves for v in w])

    def test_typed_answers_write_the_console_programs_bytes(self):
        """The same bytes as the console program for the same answers, typed a
        line at a time: the prompts and the cap notice in the order a terminal
        shows them, each typed line after the prompt that waited for it."""
        for name, stdin, stdout, stderr, (kind, waves) in CASES:
            if re.search(r"[^\n -~]", stdin):
                continue  # bytes no keyboard types: see the address test below
            with self.subTest(name):
                self.open(self.page())
                typed = self.type_dialogue(stdin)
                parts = self.transcript()
                self.assertEqual("".join(t for c, t in parts if c == "typed"), typed)
                self.assertTrue(stdout.startswith(COUNT_PROMPT))
                self.assertEqual("".join(t for c, t in parts if c == "out"),
                                 COUNT_PROMPT + stderr + stdout[len(COUNT_PROMPT):])
                self.check_waves(kind, waves)

    def test_each_prompt_waits_on_its_own_line(self):
        prompts = [COUNT_PROMPT, "Enter some information about wave number : 1\n" + WAVE_PROMPTS[0]] + WAVE_PROMPTS[1:]
        self.open(self.page())
        for prompt, answer in zip(prompts, "1 50 5 2 160 100".split()):
            self.assertEqual(self.transcript()[-1], ["out", prompt])
            self.answer(answer)
        self.browser.wait_for(IS_PICTURE, 10, "no picture after the last answer")
        self.assertEqual("".join(t for c, t in self.transcript()),
                         "".join(p + a + "\n" for p, a in zip(prompts, "1 50 5 2 160 100".split())))

    def test_answers_typed_ahead_show_the_prompts_after_the_line(self):
        self.open(self.page())
        self.answer("   ")  # an empty answer: the count is still asked for, no new prompt
        self.assertEqual(self.transcript(), [["out", COUNT_PROMPT], ["typed", "   \n"], ["out", ""]])
        self.answer("1 50 5 2 160 100 and the rest stays unread")
        self.browser.wait_for(IS_PICTURE, 10, "no picture")
        self.assertEqual("".join(t for c, t in self.transcript()),
                         COUNT_PROMPT + "   \n1 50 5 2 160 100 and the rest stays unread\n" + asked(1)[len(COUNT_PROMPT):])

    def test_answers_in_the_address_are_read_as_typed_ahead(self):
        """Every case of the table as the address's answers (ending there),
        in both of the address's forms: the same waves."""
        for name, stdin, _, _, (kind, waves) in CASES:
            for form in ("?waves=", "#") if stdin else ("?waves=",):  # an empty fragment is no answers at all
                with self.subTest(name, form=form):
                    self.open(self.page(query="?waves=" + address(stdin)) if form == "?waves=" else
                              self.page(fragment=address(stdin)), ready=IS_PICTURE)
                    self.check_waves(kind, waves)

    def test_the_link_gives_back_each_float_as_stored(self):
        """Floats whose shortest form takes all nine significant digits (small
        ones, which no fixed form with fewer decimals gives back), the least
        subnormal, the least normal and the largest finite one."""
        numbers = ["1.00000012", "3.14159274", "0.1", "1e-45", "16777215",
                   "-1.17549435e-38", "0.000112088994", "3.40282347e38", "1.38144115e-30", "123456.789"]
        self.open(self.page(fragment=address("2 " + " ".join(numbers))), ready=IS_PICTURE)
        self.check_waves("frame", [tuple(map(float, numbers[:5])), tuple(map(float, numbers[5:]))])

    def test_the_address_cannot_run_script(self):
        for text in ['<img src=x onerror="window.pwned=1">', "1 50 5 2 160 100<script>window.pwned=1</script>",
                     '"><svg onload=window.pwned=1>', "javascript:window.pwned=1", "%E0%A4%A", "%00%FF%"]:
            with self.subTest(text):
                self.open(self.page(fragment=urllib.parse.quote(text, safe="%")), ready=IS_PICTURE)
                self.browser.wait_for("window.ripplesStats.drawn > 0", 10, "no frame drawn")
                self.browser.press("Escape")
                self.browser.wait_for(IS_DIALOGUE, 10, "Esc did not bring the questions back")
                self.assert_no_markup_ran()
                self.browser.evaluate("document.getElementById('line').value = ''")
                self.answer(text)  # and typed into the questions
                self.browser.wait_for(IS_PICTURE, 10, "no picture after the typed answers")
                self.assert_no_markup_ran()

    def assert_no_markup_ran(self):
        self.assertIsNone(self.browser.evaluate("window.pwned"))
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('img, svg, script:not([src])').length"), 0)


class Picture(PageTest):
    def test_paused_frames_equal_the_model(self):
        """Every pixel, from both modules: the one this browser takes (with
        SIMD128, as Chromium has it) and the portable one."""
        for name, answers, n in FRAME_SETS:
            waves = model_waves(answers)
            for module in MODULES:
                with self.subTest(name, module=module):
                    query = "?frame=%d" % n + ("&kernel=portable" if module == "portable" else "")
                    self.open(self.page(query=query, fragment=address(answers)), ready=IS_PICTURE)
                    self.browser.wait_for("window.ripplesStats.drawn > 0", 10, "no frame drawn")
                    self.assertEqual(self.browser.evaluate("window.ripplesStats.module"), module)
                    self.assert_frame(waves, n, name)

    def test_p_pauses_and_resumes_and_esc_returns_to_the_questions(self):
        answers = "2 40 12 2 100 100 40 12 -3 220 100"
        waves = model_waves(answers)
        self.open(self.page(query="?frame=10", fragment=address(answers)), ready=IS_PICTURE)
        self.browser.wait_for("window.ripplesStats.drawn > 0", 10, "no frame drawn")
        self.assertEqual(self.wait_paused(), 10, "the address's frame is shown paused")
        self.browser.press("p")
        self.browser.wait_for(ADVANCES + " > 20", 10, "P did not resume the motion")
        self.browser.press("p")
        n = self.wait_paused()
        self.assert_frame(waves, n, "paused by P")
        time.sleep(0.3)
        self.assert_frame(waves, n, "still paused")
        self.browser.evaluate("document.getElementById('pause').click()")  # the button does what P does
        self.browser.wait_for(ADVANCES + " > %d" % (n + 5), 10, "the pause button did not resume the motion")
        self.browser.evaluate("document.getElementById('pause').click()")
        n = self.wait_paused()
        self.assert_frame(waves, n, "paused by the button")

        self.browser.press("Escape")
        self.browser.wait_for(IS_DIALOGUE, 10, "Esc did not bring the questions back")
        self.assertEqual(self.transcript(), [["out", COUNT_PROMPT]])
        self.assertEqual(self.browser.evaluate("document.getElementById('line').value"), answers)
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "line")
        self.browser.press("Enter")
        self.browser.wait_for(IS_PICTURE + " && " + ADVANCES + " > %d" % (n + 5), 10, "the answers brought back do not run")
        self.assertEqual(self.link_answers().split("#", 1)[1], answers.replace(" ", ","))

    def test_the_copied_link_shows_the_same_picture(self):
        self.open(self.page())
        self.type_dialogue("2\n40\n12\n0\n100\n100\n40\n12\n2\n220\n100\n")
        link = self.link_answers()
        self.assertTrue(link.endswith("#2,40,12,1,100,100,40,12,2,220,100"), link)
        base, fragment = link.split("#", 1)
        self.open(base + "?frame=9#" + fragment, ready=IS_PICTURE)
        self.browser.wait_for("window.ripplesStats.drawn > 0", 10, "no frame drawn")
        self.assert_frame(model_waves(fragment.replace(",", " ")), 9, "through the link")
        self.browser.evaluate("location.hash = '#1,50,5,2,160,100'")  # edited in place
        self.browser.wait_for("document.getElementById('copy').click() || document.getElementById('link').value"
                              ".endsWith('#1,50,5,2,160,100')", 10, "a new fragment did not show its waves")

    def assert_largest_whole_scale(self, pixel_height, what):
        w, h, room_w, room_h = self.browser.evaluate(
            "(() => { const r = document.getElementById('screen').getBoundingClientRect();"
            " const p = document.getElementById('picture'); return [r.width, r.height, p.clientWidth, p.clientHeight]; })()")
        k = w / 320
        self.assertEqual((k, h), (int(k), 200 * pixel_height * k), what)
        self.assertTrue(w <= room_w and h <= room_h, what + ": fits")
        self.assertTrue(320 * (k + 1) > room_w or 200 * pixel_height * (k + 1) > room_h, what + ": largest")

    def test_canvas_takes_the_largest_whole_scale_that_fits(self):
        self.open(self.page(fragment="1 50 5 2 160 100"), ready=IS_PICTURE)
        self.assert_largest_whole_scale(1, "square pixels")
        self.browser.evaluate("document.getElementById('shape').click()")
        self.assert_largest_whole_scale(1.2, "4:3 pixels")
        self.browser.press("f")
        self.browser.wait_for("document.fullscreenElement !== null", 10, "F did not go full screen")
        self.browser.wait_for("document.getElementById('controls').offsetHeight === 0", 10, "controls shown in full screen")
        self.assert_largest_whole_scale(1.2, "4:3 pixels, full screen")
        self.browser.press("f")
        self.browser.wait_for("document.fullscreenElement === null", 10, "F did not leave full screen")


class Tables(unittest.TestCase):
    """Every table and frame of the tests' dump, from each module's core run
    by node, byte for byte the native build's."""

    def test_dumps_equal_the_native_build(self):
        build = os.path.join(PAGE_DIR, "cmake", "web")
        if not os.path.exists(DUMP_TABLES):
            self.skipTest("no native dump_tables at " + DUMP_TABLES)
        with tempfile.TemporaryDirectory(prefix="ripples-dumps-") as folder:
            native = os.path.join(folder, "native.dump")
            subprocess.run([DUMP_TABLES, native], check=True, timeout=300)
            for module, core in (("simd128", "ripples_core_simd128"), ("portable", "ripples_core")):
                with self.subTest(module):
                    dump = os.path.join(folder, module + ".dump")
                    # node 20 would fetch the module's file by URL, which fails for a path
                    subprocess.run(["node", "--no-experimental-fetch", os.path.join(build, "dump_tables_%s.js" % core),
                                    dump], check=True, timeout=300)
                    subprocess.run(["python3", os.path.join(HERE, "compare_dumps.py"), module, native, dump],
                                   check=True, timeout=300)


class SingleFile(PageTest):
    def test_opened_from_disk(self):
        url = "file://" + os.path.abspath(os.path.join(PAGE_DIR, "ripples.html"))
        self.open(url)
        self.answer("1 50 5 2 160 100")
        self.browser.wait_for(IS_PICTURE, 10, "no picture")
        answers = "2 40 12 2 100 100 40 12 2 220 100"
        self.open(url + "?frame=5#" + address(answers), ready=IS_PICTURE)
        self.browser.wait_for("window.ripplesStats.drawn > 0", 10, "no frame drawn")
        self.assert_frame(model_waves(answers), 5, "from disk")
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('script[src]').length"), 0)

    def test_readme_links_show_their_answers(self):
        """Each wave set of the README's table links to the page with the
        answers it shows beside the link."""
        with open(os.path.join(HERE, "..", "README.md")) as f:
            links = re.findall(r"^\| \[`([^`]*)`\]\(build-web/ripples\.html#([^)]*)\)", f.read(), re.M)
        self.assertGreater(len(links), 5)
        page = "file://" + os.path.abspath(os.path.join(PAGE_DIR, "ripples.html"))
        for answers, fragment in links:
            with self.subTest(answers):
                self.open(page + "#" + fragment, ready=IS_PICTURE)
                self.assertEqual(self.link_answers(), page + "#" + answers.replace(" ", ","))


if __name__ == "__main__":
    unittest.main()
