"""The page in headless Chromium, as a visitor meets it: the console
dialogue typed into its panel for the console program's own table of cases,
the picture read back from the canvas and from screenshots in device pixels
against the independent model, P, Esc and the link, the keys left to the
browser, the idle loop, phones' widths, what a screen reader is given, the
pauses for reduced motion and flashing, and input too big for the module;
served over HTTP on the loopback and opened from disk. The browser's console
and its Log domain are recorded in every test: no error, no warning."""
import json
import math
import os
import re
import struct
import subprocess
import tempfile
import time
import unittest
import urllib.parse

import failure_pictures
import harness
from browser import Browser, StaticServer
from f32 import f32
from harness import COUNT_PROMPT, WAVE_PROMPTS, asked
from model import Wave, offsets_after, picture, shown_grey
from test_dialogue_binary import CASES, EXAMPLE
from test_flash_model import table
from web_screen import device_rect, judge, picture_factors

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
ASKING = "(" + IS_DIALOGUE + " && document.getElementById('transcript').children.length > 0)"
# The answers' field shown and holding the keyboard's focus: where a person types.
TYPING_THERE = IS_DIALOGUE + " && document.activeElement === document.getElementById('line')"
ADVANCES = "document.getElementById('screen').ripplesStats.advances"
ASKED = "document.getElementById('screen').ripplesStats.frames"  # animation frames the page asked for
PAUSE_LABEL = "document.getElementById('pause').textContent"
# Resolves once the browser has run n more animation frames of its own.
BROWSER_FRAMES = "new Promise((r) => { let n = %d; const f = () => (--n > 0 ? requestAnimationFrame(f) : r());" \
                 " requestAnimationFrame(f); })"
RECT = "(() => { const r = document.querySelector(%s).getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"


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
        try:
            self.browser.evaluate("0")  # every event sent before it is taken in
        except Exception as e:  # noqa: BLE001 (the browser's state is in the message)
            self.browser.errors.append("the page no longer answers: %s" % e)
        self.assertEqual(self.browser.errors, [], "the page reported errors")

    def view(self, width, height, ratio=1.0, mobile=False):
        """The window's size and ratio for this test alone."""
        self.browser.set_view(width, height, ratio, mobile)
        self.addCleanup(self.browser.reset_view)

    def media(self, features):
        self.browser.emulate_media(features)
        self.addCleanup(self.browser.emulate_media, [])

    def browser_frames(self, n):
        self.browser.evaluate(BROWSER_FRAMES % n)

    def open(self, url, ready=ASKING + " || " + IS_PICTURE):
        """A fresh page: through about:blank, as a new fragment alone would
        only change the page's address. The console shows before the module
        has written its first question: a dialogue is ready once it has."""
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
            # A person types where the cursor is: into the field, once it has it.
            self.browser.wait_for(TYPING_THERE + " || " + IS_PICTURE, 10, "the answers' field never had the keys")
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
        self.assertEqual(wrong, [], "%s, frame %d: %d pixels differ from the model, first at column %d row %d (%s)"
                         % (what, n, len(wrong), wrong[0] // 200, wrong[0] % 200,
                            failure_pictures.write(what, shown, want)) if wrong else what)

    def wait_paused(self):
        """Until the button says the motion stopped; then, over animation
        frames of the browser's own, no advance and no frame asked for.
        Returns how many advances there were."""
        self.browser.wait_for(PAUSE_LABEL + " === 'Resume (P)'", 10, "the motion did not stop")
        n, asked = self.browser.evaluate("[%s, %s]" % (ADVANCES, ASKED))
        self.browser_frames(5)
        self.assertEqual(self.browser.evaluate("[%s, %s]" % (ADVANCES, ASKED)), [n, asked],
                         "paused, the page still advances or asks for animation frames")
        return n

    def shown_picture(self, ratio, tall):
        """The canvas's device-pixel rectangle, checked to be whole and the
        largest whole blocks that fit the picture's room."""
        canvas, whole = device_rect(self.browser.evaluate(RECT % "'#screen'"), ratio)
        room, _ = device_rect(self.browser.evaluate(RECT % "'#picture'"), ratio)
        self.assertTrue(whole, "the canvas's edges fall between device pixels")
        kx, ky = picture_factors(room[2], room[3], tall)
        self.assertEqual(canvas[2:], (320 * kx, 200 * ky), "blocks of %d x %d in a room of %d x %d" % (kx, ky, *room[2:]))
        return canvas, room

    def wait_running(self, more_than):
        self.browser.wait_for(PAUSE_LABEL + " === 'Pause (P)' && " + ADVANCES + " > %d" % more_than, 10,
                              "the motion did not go on past %d advances" % more_than)


class Dialogue(PageTest):
    def check_waves(self, picture_kind, waves):
        """The waves entered, through the link of what is on screen; or the
        uniform grey of no (or only silent) waves."""
        if picture_kind == "uniform":
            self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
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

    def open_with_the_module_held(self, url):
        """The page opened with its module's requests held (DevTools' Fetch
        domain); returns a function that lets them through, each as it
        comes, and says whether `loaded` (a JavaScript test) holds yet."""
        self.browser.call("Fetch.enable", {"patterns": [{"urlPattern": "*ripples_core*"}]})
        self.addCleanup(self.browser.call, "Fetch.disable")
        self.browser.goto("about:blank")
        self.browser.wait_for("location.href === 'about:blank'", 10, "about:blank did not open")
        self.browser.goto(url)
        self.browser.wait_for(TYPING_THERE, 30, "the page gave its field no keys")
        held = lambda: [e for e in self.browser.events if e.get("method") == "Fetch.requestPaused"]  # noqa: E731
        harness.wait_until(lambda: self.browser.evaluate("0") or held(), 10, "the module was never asked for")
        released = set()

        def release(loaded):
            for e in held():
                if e["params"]["requestId"] not in released:
                    released.add(e["params"]["requestId"])
                    self.browser.call("Fetch.continueRequest", {"requestId": e["params"]["requestId"]})
            return self.browser.evaluate(loaded)
        return release

    def test_lines_typed_while_the_module_loads_are_kept(self):
        """Every key typed while the module is still on its way is kept: the
        lines typed show at once and are read once it is there, and the line
        being typed stays in the field."""
        release = self.open_with_the_module_held(self.page())
        for text in "1 50 5 2 160".split():
            self.answer(text)
        self.browser.type_text("100")
        self.assertEqual("".join(t for c, t in self.transcript() if c == "typed"), "1\n50\n5\n2\n160\n")
        asking = ("Array.from(document.getElementById('transcript').children).filter(s => s.className === 'out')"
                  ".map(s => s.textContent).join('').startsWith(%s)" % json.dumps(COUNT_PROMPT))
        harness.wait_until(lambda: release(asking), 20, "the dialogue did not start once the module came")
        self.assertTrue(self.browser.evaluate(IS_DIALOGUE), "the dialogue ended before its last answer")
        self.assertEqual(self.browser.evaluate("document.getElementById('line').value"), "100")
        self.browser.press("Enter")
        self.browser.wait_for(IS_PICTURE, 10, "no picture after the answers typed ahead")
        self.check_waves("frame", [EXAMPLE])

    def test_an_address_changed_while_the_module_loads_is_read_once_it_is_there(self):
        release = self.open_with_the_module_held(self.page())
        self.browser.evaluate("location.hash = '1,40,7,3,100,50'")
        self.browser.evaluate("0")  # the change taken in, with no error
        harness.wait_until(lambda: release(IS_PICTURE), 20, "the address was not read once the module came")
        self.check_waves("frame", [(40, 7, 3, 100, 50)])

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
                self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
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
                    self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
                    self.assertEqual(self.browser.evaluate("document.getElementById('screen').ripplesStats.module"), module)
                    self.assert_frame(waves, n, name)

    def test_p_pauses_and_resumes_and_esc_returns_to_the_questions(self):
        answers = "2 40 10 2 100 100 40 10 -3 220 100"
        waves = model_waves(answers)
        self.open(self.page(query="?frame=10", fragment=address(answers)), ready=IS_PICTURE)
        self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
        self.assertEqual(self.wait_paused(), 10, "the address's frame is shown paused")
        self.browser.press("p")
        self.wait_running(20)
        self.browser.press("p")
        n = self.wait_paused()
        self.assert_frame(waves, n, "paused by P")
        self.browser_frames(10)
        self.assert_frame(waves, n, "still paused")
        self.browser.evaluate("document.getElementById('pause').click()")  # the button does what P does
        self.wait_running(n + 5)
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

    def test_a_second_run_after_esc_starts_from_an_empty_table(self):
        """After Esc from two waves, a count that does not convert asks for
        none: the second run's picture is the uniform grey, its link "0"."""
        self.open(self.page(fragment="2,50,5,2,100,100,50,5,2,220,100"), ready=IS_PICTURE)
        self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
        self.browser.press("Escape")
        self.browser.wait_for(IS_DIALOGUE, 10, "Esc did not bring the questions back")
        self.browser.evaluate("document.getElementById('line').value = ''")
        drawn = self.browser.evaluate("document.getElementById('screen').ripplesStats.drawn")
        self.answer("many")
        self.browser.wait_for(IS_PICTURE + " && document.getElementById('screen').ripplesStats.drawn > %d" % drawn, 10, "no picture after many")
        self.assertEqual(self.link_answers().split("#", 1)[1], "0")
        self.assertEqual(set(self.grey_pixels()), {GREY_128})

    def test_the_button_says_what_p_will_do(self):
        """After each P, the pause button's label: Resume while paused."""
        self.open(self.page(fragment="1,50,5,2,160,100"), ready=IS_PICTURE)
        self.wait_running(2)
        for label in ("Resume (P)", "Pause (P)", "Resume (P)", "Pause (P)"):
            self.browser.press("p")
            self.browser.wait_for(PAUSE_LABEL + " === %r" % label, 10, "after P the button is not %r" % label)
            if label == "Resume (P)":
                self.wait_paused()

    def test_the_copied_link_shows_the_same_picture(self):
        self.open(self.page())
        self.type_dialogue("2\n40\n12\n0\n100\n100\n40\n12\n2\n220\n100\n")
        link = self.link_answers()
        self.assertTrue(link.endswith("#2,40,12,1,100,100,40,12,2,220,100"), link)
        base, fragment = link.split("#", 1)
        self.open(base + "?frame=9#" + fragment, ready=IS_PICTURE)
        self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
        self.assert_frame(model_waves(fragment.replace(",", " ")), 9, "through the link")
        self.browser.evaluate("location.hash = '#1,50,5,2,160,100'")  # edited in place
        self.browser.wait_for("document.getElementById('copy').click() || document.getElementById('link').value"
                              ".endsWith('#1,50,5,2,160,100')", 10, "a new fragment did not show its waves")

    def test_canvas_takes_the_largest_whole_blocks_that_fit(self):
        self.open(self.page(fragment="1 50 5 2 160 100"), ready=IS_PICTURE)
        self.shown_picture(1, False)
        self.browser.evaluate("document.getElementById('shape').click()")
        self.shown_picture(1, True)
        self.browser.press("f")
        self.browser.wait_for("document.fullscreenElement !== null", 10, "F did not go full screen")
        self.browser.wait_for("document.getElementById('controls').offsetHeight === 0", 10, "controls shown in full screen")
        self.browser_frames(2)
        self.shown_picture(1, True)
        self.browser.press("f")
        self.browser.wait_for("document.fullscreenElement === null", 10, "F did not leave full screen")


# Screens: (device-pixel ratio, CSS width, height). At 1.25 and 1.5 a factor
# chosen in CSS pixels gives blocks alternately k and k + 1 device pixels;
# 1536 x 864 at 1.25 puts the canvas off the device grid; 1920 x 1080 is
# where the desktop program's 4:3 blocks are 4 x 5.
SCREENS = [(1, 1920, 1080), (1.25, 1093, 614), (1.25, 1536, 864), (1.5, 1280, 720), (2, 800, 600), (3, 640, 480)]
SCREEN_ANSWERS = "2 40 12 2 100 100 40 12 -2 220 100"


class Screen(PageTest):
    def test_paused_frames_in_device_pixels(self):
        """At each ratio, square and 4:3: every device pixel of a screenshot
        the grey of its picture pixel's whole block, against the model."""
        waves = model_waves(SCREEN_ANSWERS)
        for ratio, width, height in SCREENS:
            for tall in (False, True):
                with self.subTest(ratio=ratio, size="%dx%d" % (width, height), tall=tall):
                    self.view(width, height, ratio)
                    self.open(self.page(query="?frame=9", fragment=address(SCREEN_ANSWERS)), ready=IS_PICTURE)
                    self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
                    if tall:
                        self.browser.evaluate("document.getElementById('shape').click()")
                    self.browser_frames(2)
                    self.assertEqual(self.browser.evaluate("window.devicePixelRatio"), ratio)
                    rect, room = self.shown_picture(ratio, tall)
                    if (ratio, width, tall) == (1, 1920, True):
                        self.assertEqual(rect[2:], (1280, 1000), "the desktop program's 4 x 5 blocks")
                    shot = self.browser.screenshot_rgb()
                    self.assertEqual(shot[:2], (round(width * ratio), round(height * ratio)))
                    self.assertEqual(judge(shot, rect, waves, 9, room), [])
                    self.browser.reset_view()

    def test_smaller_rather_than_cut_off(self):
        """A window too small for 320 x 200 shows all of the picture, smaller."""
        self.view(300, 320)
        self.open(self.page(query="?frame=9", fragment=address(SCREEN_ANSWERS)), ready=IS_PICTURE)
        self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
        canvas = self.browser.evaluate(RECT % "'#screen'")
        room = self.browser.evaluate(RECT % "'#picture'")
        self.assertTrue(0 < canvas[2] < 320 and abs(canvas[2] / canvas[3] - 1.6) < 0.02, canvas)
        self.assertTrue(room[0] <= canvas[0] and canvas[0] + canvas[2] <= room[0] + room[2] + 0.01, (canvas, room))
        # within the room as painted: its height in whole device pixels
        self.assertTrue(room[1] <= canvas[1] and canvas[1] + canvas[3] <= room[1] + round(room[3]) + 0.01, (canvas, room))

    def test_blocks_stay_sharp(self):
        """Steep waves at ratio 1.5, where the canvas's own smoothing would
        blend neighbouring pixels: what the screen shows is whole blocks."""
        self.view(1280, 720, 1.5)
        self.open(self.page(query="?frame=3", fragment="1,200,5,2,160,100"), ready=IS_PICTURE)
        self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
        rect, room = self.shown_picture(1.5, False)
        self.assertEqual(judge(self.browser.screenshot_rgb(), rect, model_waves("1 200 5 2 160 100"), 3, room), [])


class Loads(PageTest):
    def test_no_console_error_on_any_load(self):
        """Each way in, with and without answers: no error or warning in the
        console or the Log domain (checked after every test), no favicon
        asked for by name, only the loader taken, and the policy tight."""
        disk = "file://" + os.path.abspath(os.path.join(PAGE_DIR, "ripples.html"))
        for url in (self.server.url, self.page(), self.page(fragment="1,50,5,2,160,100"),
                    self.server.url + "ripples.html", disk, disk + "#1,50,5,2,160,100"):
            with self.subTest(url):
                self.browser.errors.clear()
                self.open(url)
                self.browser.wait_for("document.getElementById('transcript').textContent !== '' || "
                                      "document.getElementById('screen').ripplesStats.drawn > 0", 10, "the page did not start")
                self.browser_frames(3)
                self.browser.evaluate("0")
                self.assertEqual(self.browser.errors, [])
                loaders = self.browser.evaluate("Array.from(document.querySelectorAll('script[src]'), s => s.src)")
                single = url.startswith("file:") or "ripples.html" in url
                self.assertEqual(sorted(u.rsplit("/", 1)[1] for u in loaders),
                                 [] if single else ["ripples.js", "ripples_core_simd128.js"])
                policy = self.browser.evaluate("document.querySelector('meta[http-equiv]').content")
                self.assertIn("base-uri 'none'", policy)
                if not single:
                    self.assertNotIn("unsafe-inline", policy)
                self.assertTrue(self.browser.evaluate("document.querySelector('link[rel=icon]') !== null"))


class Idle(PageTest):
    def test_no_animation_frame_while_paused_or_hidden(self):
        self.open(self.page(fragment="1,50,5,2,160,100"), ready=IS_PICTURE)
        self.wait_running(5)
        self.browser.press("p")
        self.wait_paused()
        self.browser.press("p")
        self.wait_running(10)
        other = self.browser.call("Target.createTarget", {"url": "about:blank"}, session=None)["targetId"]
        try:
            self.browser.wait_for("document.hidden", 10, "the page was not hidden by another tab")
            asked, n = self.browser.evaluate("[%s, %s]" % (ASKED, ADVANCES))
            time.sleep(0.5)  # hidden: the browser runs no animation frame to wait for
            self.assertEqual(self.browser.evaluate("[%s, %s]" % (ASKED, ADVANCES)), [asked, n], "hidden, it runs")
        finally:
            self.browser.call("Target.closeTarget", {"targetId": other}, session=None)
        self.browser.call("Page.bringToFront")
        self.browser.wait_for("!document.hidden", 10, "the page was not shown again")
        self.wait_running(n + 5)

    def test_shown_again_goes_on_from_the_same_frame(self):
        """Hidden for about 0.3, 1 or 2.5 s: the first frame back is one or
        two advances on, never a burst or a jump."""
        self.open(self.page(fragment="1,50,5,2,160,100"), ready=IS_PICTURE)
        self.wait_running(5)
        self.browser.evaluate("""window.backAt = null; document.addEventListener('visibilitychange', () => {
            if (document.hidden) window.hiddenAt = document.getElementById('screen').ripplesStats.advances;
            else requestAnimationFrame(() => requestAnimationFrame(() => (window.backAt = document.getElementById('screen').ripplesStats.advances)));
        })""")
        for seconds in (0.3, 1.0, 2.5):
            with self.subTest(seconds=seconds):
                self.browser.evaluate("window.backAt = null")
                other = self.browser.call("Target.createTarget", {"url": "about:blank"}, session=None)["targetId"]
                self.browser.wait_for("document.hidden", 10, "the page was not hidden by another tab")
                time.sleep(seconds)  # the absence itself
                self.browser.call("Target.closeTarget", {"targetId": other}, session=None)
                self.browser.call("Page.bringToFront")
                self.browser.wait_for("window.backAt !== null", 10, "no frame after the page was shown again")
                jump = self.browser.evaluate("window.backAt - window.hiddenAt")
                self.assertTrue(1 <= jump <= 3, "%d advances over the first two frames back" % jump)


# A clock of the test's own: each animation frame runs when the test says,
# with the time it gives.
STUB_FRAMES = """(() => {
    const queue = [];
    window.requestAnimationFrame = (f) => { queue.push(f); return queue.length; };
    window.runFrame = (t) => { const now = queue.splice(0); now.forEach((f) => f(t)); return queue.length; };
})();"""


class Clock(PageTest):
    def test_frames_due_on_the_70_hz_grid(self):
        """The first animation frame draws frame 1; then one advance per tick
        of 1000/70 ms since it, whatever the frames' spacing."""
        script = self.browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": STUB_FRAMES})["identifier"]
        try:
            self.open(self.page(fragment="1,50,5,2,160,100"), ready=IS_PICTURE)
            start = 5000.0
            for t, advances in ((0, 1), (14.2, 1), (14.3, 2), (16.7, 2), (33.4, 3), (1000.1, 71), (1016.8, 72)):
                self.browser.evaluate("runFrame(%r)" % (start + t))
                self.assertEqual(self.browser.evaluate(ADVANCES), advances, "at %.1f ms" % t)
            self.browser.press("p")
            self.assertEqual(self.browser.evaluate("runFrame(%r)" % (start + 1040)), 0, "paused, a frame asked for")
            self.assertEqual(self.browser.evaluate(ADVANCES), 72)
            self.browser.press("p")  # much later: the grid starts again at the key
            self.browser.evaluate("runFrame(%r)" % (start + 9000))
            self.assertEqual(self.browser.evaluate(ADVANCES), 73)
            self.browser.evaluate("runFrame(%r)" % (start + 9000 + 14.3))
            self.assertEqual(self.browser.evaluate(ADVANCES), 74)
        finally:
            self.browser.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})


class Keys(PageTest):
    def key(self, key, modifiers=0, repeat=False, down=True, up=True):
        """A key's press, its auto-repeat (repeat), or its release alone (not down)."""
        code, name, text = self.browser.KEYS[key]
        event = {"key": key, "code": name, "windowsVirtualKeyCode": code, "modifiers": modifiers}
        if down:
            self.browser.call("Input.dispatchKeyEvent", dict(event, type="rawKeyDown" if modifiers else "keyDown",
                                                             autoRepeat=repeat, **({"text": text} if text and not modifiers else {})))
        if up:
            self.browser.call("Input.dispatchKeyEvent", dict(event, type="keyUp"))

    def test_keys_with_modifiers_are_the_browsers(self):
        """Ctrl+P, Ctrl+F, Alt+P and Meta+F neither act nor are kept from the browser."""
        self.open(self.page(fragment="1,50,5,2,160,100"), ready=IS_PICTURE)
        self.wait_running(2)
        self.browser.evaluate("window.kept = []; window.addEventListener('keydown', (e) => e.defaultPrevented"
                              " && window.kept.push(e.key))")
        for key, modifiers in (("p", 2), ("f", 2), ("p", 1), ("f", 4)):  # Ctrl 2, Alt 1, Meta 4
            with self.subTest(key=key, modifiers=modifiers):
                n = self.browser.evaluate(ADVANCES)
                self.key(key, modifiers)
                self.wait_running(n + 3)
                self.assertEqual(self.browser.evaluate("[window.kept, document.fullscreenElement]"), [[], None])

    def test_a_held_key_acts_once(self):
        """P or F held down: its auto-repeats, each a few frames apart as a
        keyboard sends them, do nothing."""
        self.open(self.page(fragment="1,50,5,2,160,100"), ready=IS_PICTURE)
        self.wait_running(2)
        self.key("p", up=False)
        for _ in range(5):
            self.browser_frames(2)
            self.key("p", repeat=True, up=False)
        self.key("p", down=False)
        self.wait_paused()
        self.key("f", up=False)
        self.browser.wait_for("document.fullscreenElement !== null", 10, "F did not go full screen")
        for _ in range(5):
            self.browser_frames(2)
            self.key("f", repeat=True, up=False)
        self.key("f", down=False)
        self.browser_frames(5)
        self.assertTrue(self.browser.evaluate("document.fullscreenElement !== null"), "held F left full screen")
        self.browser.evaluate("document.exitFullscreen()")


# Splits a number: a line box that ends inside a run of digits, signs and points.
SPLIT_NUMBERS = """(() => {
    const split = [];
    const walker = document.createTreeWalker(document.getElementById('transcript'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode())
        for (const m of node.data.matchAll(/[-+]?[0-9][0-9.e+-]*/g)) {
            const range = document.createRange();
            range.setStart(node, m.index);
            range.setEnd(node, m.index + m[0].length);
            if (range.getClientRects().length > 1) split.push(m[0]);
        }
    return split;
})()"""
OVERFLOW = "[document.documentElement.scrollWidth, document.documentElement.clientWidth]"


class Phones(PageTest):
    def test_narrow_screens(self):
        """At 320, 360 and 390 CSS pixels: no sideways scroll, no number split
        over two lines at any prompt, the field and the controls inside."""
        for width, height, ratio in ((320, 568, 2), (360, 740, 3), (390, 844, 3)):
            with self.subTest(width=width):
                self.view(width, height, ratio, mobile=True)
                self.open(self.page())
                for answer in ("1", "50", "5", "2", "160"):
                    self.assertEqual(self.browser.evaluate(SPLIT_NUMBERS), [])
                    scroll, client = self.browser.evaluate(OVERFLOW)
                    self.assertLessEqual(scroll, client, "the page scrolls sideways")
                    field = self.browser.evaluate(RECT % "'#line'")
                    self.assertLessEqual(field[0] + field[2], width + 0.01, "the field is wider than the screen")
                    self.answer(answer)
                self.answer("100")
                self.browser.wait_for(IS_PICTURE, 10, "no picture")
                scroll, client = self.browser.evaluate(OVERFLOW)
                self.assertLessEqual(scroll, client, "the picture's page scrolls sideways")
                for control in self.browser.evaluate("Array.from(document.querySelectorAll('#controls > *'), e => {"
                                                     " const r = e.getBoundingClientRect(); return r.right; })"):
                    self.assertLessEqual(control, width + 0.01, "a control beyond the screen's edge")
                self.browser.reset_view()


class Access(PageTest):
    def ax_name(self, selector):
        node = self.browser.call("DOM.querySelector", {"nodeId": self.browser.call("DOM.getDocument")["root"]["nodeId"],
                                                       "selector": selector})["nodeId"]
        ax = self.browser.call("Accessibility.getPartialAXTree", {"nodeId": node, "fetchRelatives": False})["nodes"][0]
        return ax.get("role", {}).get("value"), ax.get("name", {}).get("value")

    def test_what_a_screen_reader_is_given(self):
        """The field is named by the question it waits for; the transcript is
        a live log; the canvas is an image named by its waves."""
        self.open(self.page())
        self.assertEqual(self.ax_name("#line")[1], COUNT_PROMPT.strip())
        self.answer("1")
        self.assertEqual(self.ax_name("#line")[1], WAVE_PROMPTS[0].strip())
        self.assertEqual(self.browser.evaluate("[document.getElementById('transcript').getAttribute('role'),"
                                               " document.getElementById('transcript').getAttribute('aria-live')]"),
                         ["log", "polite"])
        self.assertEqual(self.ax_name("#transcript")[0], "log")
        self.answer("50")
        self.assertEqual(self.browser.evaluate("document.getElementById('transcript').textContent"),
                         COUNT_PROMPT + "1\nEnter some information about wave number : 1\n" + WAVE_PROMPTS[0] + "50\n"
                         + WAVE_PROMPTS[1])
        self.assertEqual(self.ax_name("#line")[1], WAVE_PROMPTS[1].strip())
        for answer in ("5", "-2", "160", "100.5"):
            self.answer(answer)
        self.browser.wait_for(IS_PICTURE, 10, "no picture")
        self.assertEqual(self.ax_name("#screen"), ("image", "The picture of 1 wave: wave 1: amplitude 50, frequency 5, "
                                                            "speed -2, centre 160, 100.5"))

    def test_only_new_text_is_added_to_the_live_region(self):
        self.open(self.page())
        # The panel is there before the module has written the first question.
        self.browser.wait_for("document.getElementById('transcript').textContent === %s" % json.dumps(COUNT_PROMPT),
                              10, "the first question was never shown")
        self.browser.evaluate("window.first = document.getElementById('transcript').firstChild")
        self.answer("1")
        self.assertTrue(self.browser.evaluate("document.getElementById('transcript').firstChild === window.first"),
                        "the transcript was written anew, to be read out again whole")

    def tab_to(self, element):
        for _ in range(20):
            self.browser.press("Tab")
            if self.browser.evaluate("document.activeElement.id") == element:
                return
        self.fail("Tab does not reach #" + element)

    def test_visible_focus(self):
        """The answer field and each control show where the focus is."""
        self.open(self.page())
        outline = "(() => { const s = getComputedStyle(document.activeElement); return [s.outlineStyle, s.outlineWidth]; })()"
        self.assertEqual(self.browser.evaluate(outline), ["solid", "2px"], "the answer field")
        self.answer("1 50 5 2 160 100")
        self.browser.wait_for(IS_PICTURE, 10, "no picture")
        for control in ("pause", "back", "fullscreen", "shape", "copy", "link"):
            with self.subTest(control):
                self.tab_to(control)
                self.assertEqual(self.browser.evaluate(outline), ["solid", "2px"])


# Wave sets on both sides of the flash limit: the core's table, which the
# page's warning follows.
FLASH_CASES = table()


class Safety(PageTest):
    def test_reduced_motion_opens_paused(self):
        self.media([("prefers-reduced-motion", "reduce")])
        self.open(self.page(fragment="1,50,5,2,160,100"), ready=IS_PICTURE)
        self.assertEqual(self.wait_paused(), 1)
        self.assertEqual(self.browser.evaluate("[document.getElementById('notice').hidden,"
                                               " document.getElementById('play').textContent]"), [False, "Play"])
        self.assertIn("reduced motion", self.browser.evaluate("document.getElementById('notice-text').textContent"))
        self.assert_frame(model_waves("1 50 5 2 160 100"), 1, "opened paused")
        self.browser.evaluate("document.getElementById('play').click()")
        self.wait_running(5)
        self.assertTrue(self.browser.evaluate("document.getElementById('notice').hidden"))

    def test_flashing_pictures_open_paused_behind_a_warning(self):
        for flashes, answers in FLASH_CASES:
            with self.subTest(answers):
                self.open(self.page(fragment=address(answers)), ready=IS_PICTURE)
                shown = self.browser.evaluate("!document.getElementById('notice').hidden")
                self.assertEqual(shown, flashes)
                if not flashes:
                    self.assertEqual(self.browser.evaluate("document.getElementById('announce').textContent"), "")
                    continue
                self.assertEqual(self.browser.evaluate("document.getElementById('play').textContent"), "Play anyway")
                self.assertEqual(self.wait_paused(), 1)
                said = self.browser.evaluate("document.getElementById('notice-text').textContent")
                self.assertRegex(said, r"^Paused: this picture flashes about \d+ times a second, over ")
                self.assertEqual(self.browser.evaluate("document.getElementById('announce').textContent"), said)
                self.browser.evaluate("document.getElementById('play').click()")
                self.wait_running(3)

    def test_the_warning_gives_the_measured_rate_and_area(self):
        for answers, words in [("1 50 11 1.5 160 100", "about 5 times a second, over nearly all of the picture"),
                               ("2 100 1 1 160 100 12 20 1 160 100", "about 6 times a second, over most of the picture"),
                               ("2 8 12 1 100 100 8 12 1 220 100", "about 4 times a second, over part of the picture")]:
            with self.subTest(answers):
                self.open(self.page(fragment=address(answers)), ready=IS_PICTURE)
                self.assertIn(words, self.browser.evaluate("document.getElementById('notice-text').textContent"))


class HugeInput(PageTest):
    def test_a_huge_line_is_refused_and_the_page_goes_on(self):
        self.open(self.page())
        self.browser.evaluate("document.getElementById('line').value = '1'.repeat(40 << 20)")
        self.browser.press("Enter")
        self.assertIn("too long", self.browser.evaluate("document.getElementById('refused').textContent"))
        self.assertEqual(self.transcript(), [["out", COUNT_PROMPT]])
        self.browser.evaluate("document.getElementById('line').value = ''")
        self.answer("1 50 5 2 160 100")
        self.browser.wait_for(IS_PICTURE, 10, "the page did not go on after the refused line")
        self.assertEqual(self.browser.evaluate("document.getElementById('refused').textContent"), "")

    def test_a_huge_address_is_refused_and_a_long_one_read(self):
        """2 MB of answers in the address: refused. A million characters of
        escapes: read, in one pass."""
        self.open(self.page())
        self.browser.evaluate("location.hash = '1,50,5,2,160,100,' + '9'.repeat(2 << 20)")
        self.browser.wait_for("document.getElementById('refused').textContent.includes('too long')", 20,
                              "the huge address was not refused")
        self.assertTrue(self.browser.evaluate(IS_DIALOGUE))
        self.browser.evaluate("location.hash = '1,50,5,2,160,100,' + '%20'.repeat(349000)")
        self.browser.wait_for(IS_PICTURE, 20, "the long address was not read")
        self.assertEqual(self.link_answers().split("#", 1)[1], "1,50,5,2,160,100")


class Newcomer(PageTest):
    def test_the_first_sight_says_what_the_page_is(self):
        """Outside the console: the name, what it does, how to answer, and the
        README's wave sets as links; gone once the picture runs."""
        self.open(self.page())
        intro = self.browser.evaluate("document.getElementById('intro').innerText")
        for words in ("ripples", "waves", "press Enter", "paste"):
            self.assertIn(words, intro)
        self.assertEqual(self.transcript(), [["out", COUNT_PROMPT]])
        with open(os.path.join(HERE, "..", "README.md")) as f:
            readme = re.findall(r"^\| \[`[^`]*`\]\(build-web/ripples\.html(#[^)]*)\)", f.read(), re.M)
        links = self.browser.evaluate("Array.from(document.querySelectorAll('#intro a'), a => a.getAttribute('href'))")
        self.assertEqual(links, readme)
        self.browser.evaluate("document.querySelector('#intro a[href=\"#1,50,5,-2,160,100\"]').click()")
        self.browser.wait_for(IS_PICTURE, 10, "the link did not start the picture")
        self.assertTrue(self.browser.evaluate("document.getElementById('intro').hidden"))
        self.assertEqual(self.link_answers().split("#", 1)[1], "1,50,5,-2,160,100")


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
        self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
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


# The console panel's message where the module cannot be loaded.
LOAD_FAILED = "document.getElementById('refused').textContent"
REFUSED = LOAD_FAILED
THROWN = "Runtime.exceptionThrown"


def page_copy(test, change=None):
    """The built page in a folder of the test's own; `change(folder)` alters it."""
    folder = tempfile.TemporaryDirectory(prefix="ripples-page-")
    test.addCleanup(folder.cleanup)
    for name in os.listdir(PAGE_DIR):
        if os.path.isfile(os.path.join(PAGE_DIR, name)):
            with open(os.path.join(PAGE_DIR, name), "rb") as src, open(os.path.join(folder.name, name), "wb") as dst:
                dst.write(src.read())
    if change:
        change(folder.name)
    return folder.name


def strict_policy(folder):
    path = os.path.join(folder, "index.html")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace("form-action 'none'", "form-action 'none'; require-trusted-types-for 'script'"))


def without_wasm(folder):
    for name in os.listdir(folder):
        if name.endswith(".wasm"):
            os.remove(os.path.join(folder, name))

# Answers typed (two unless told), the field focused, then the window shrunk
# to 352 CSS pixels as by an on-screen keyboard; what is read: the field's
# top and bottom, the question's bottom, the window's height, the console's
# height.
def phone_script(answers=("1", "50")):
    return ("(() => { const line = document.getElementById('line');"
            " for (const a of %s) { line.value = a;"
            " line.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter'})); }"
            " line.focus(); })()" % json.dumps(list(answers)))


PHONE_SCRIPT = phone_script()
PHONE_READ = ("(() => { const f = document.getElementById('line').getBoundingClientRect();"
              " const q = document.getElementById('transcript').lastElementChild.getBoundingClientRect();"
              " return [f.top, f.bottom, q.bottom, innerHeight,"
              " document.getElementById('console').getBoundingClientRect().height]; })()")


def check_phone(test, read):
    top, bottom, question, height, console = read
    test.assertGreaterEqual(top, -0.5, read)
    test.assertLessEqual(bottom, height + 0.5, read)
    test.assertGreater(question, 0, "the question is out of view: %r" % (read,))
    test.assertGreater(console, 100, "the introduction keeps the console from the screen: %r" % (read,))


class LoadFailures(PageTest):
    """A module that cannot be loaded: the console panel says what happened
    and what to do, and nothing is thrown uncaught, even on Enter."""

    def check_failure(self, url):
        self.browser.goto("about:blank")
        self.browser.wait_for("location.href === 'about:blank'", 10, "about:blank did not open")
        self.browser.goto(url)
        self.browser.wait_for(LOAD_FAILED + ".includes('could not load')", 20, "no message in the console panel")
        said = self.browser.evaluate(LOAD_FAILED)
        self.assertIn("ripples.html", said)
        self.assertIn("serve this folder", said)
        self.assertTrue(self.browser.evaluate("!document.getElementById('console').hidden"))
        self.browser.evaluate("document.getElementById('line').value = '1 50 5 2 160 100'")
        self.browser.press("Enter")
        self.browser.evaluate("location.hash = '1,50,5,2,160,100'")
        self.browser_frames(3)
        thrown = [e for e in self.browser.events if e.get("method") == THROWN]
        self.assertEqual(thrown, [], "uncaught errors")
        self.browser.errors.clear()  # the browser's own report of the failed load is expected

    def test_index_opened_from_disk(self):
        self.check_failure("file://" + os.path.join(page_copy(self), "index.html"))

    def test_a_strict_policy(self):
        server = StaticServer(page_copy(self, strict_policy))
        self.addCleanup(server.close)
        self.check_failure(server.url + "index.html")

    def test_a_network_error(self):
        server = StaticServer(page_copy(self, without_wasm))
        self.addCleanup(server.close)
        self.check_failure(server.url + "index.html")


class EarlyInput(PageTest):
    """An example clicked, or an answer entered, while the module is still
    on its way: taken once it is there, with no error."""

    def held_load(self):
        """Opens the page with its module loader held back; returns the
        request to let go."""
        self.browser.call("Fetch.enable", {"patterns": [{"urlPattern": "*ripples_core*.js"}]})
        self.addCleanup(self.browser.call, "Fetch.disable")
        self.browser.goto("about:blank")
        self.browser.wait_for("location.href === 'about:blank'", 10, "about:blank did not open")
        self.browser.goto(self.page())
        self.browser.wait_for("document.readyState === 'complete' || document.getElementById('line') !== null", 10,
                              "the page did not open")
        paused = []
        deadline = time.monotonic() + 10
        while not paused and time.monotonic() < deadline:
            self.browser.evaluate("0")
            paused = [e for e in self.browser.events if e.get("method") == "Fetch.requestPaused"]
        self.assertTrue(paused, "the module's loader was not asked for")
        return paused[0]["params"]["requestId"]

    def test_an_example_clicked_early(self):
        request = self.held_load()
        self.browser.evaluate("document.querySelector('#intro a[href=\"#1,50,5,-2,160,100\"]').click()")
        self.browser.call("Fetch.continueRequest", {"requestId": request})
        self.browser.wait_for(IS_PICTURE, 20, "the example did not start once the module came")
        self.assertEqual(self.link_answers().split("#", 1)[1], "1,50,5,-2,160,100")

    def test_an_answer_entered_early(self):
        request = self.held_load()
        self.browser.evaluate("document.getElementById('line').focus()")
        self.answer("1 50 5 2 160 100")
        self.browser.call("Fetch.continueRequest", {"requestId": request})
        self.browser.wait_for(IS_PICTURE, 20, "the answer was not taken once the module came")
        self.assertEqual(self.browser.evaluate("document.activeElement.id"), "pause")
        self.assertEqual(self.link_answers().split("#", 1)[1], "1,50,5,2,160,100")


class Fitting(PageTest):
    def test_a_ratio_change_alone_refits(self):
        """The same CSS size at a new device-pixel ratio: whole blocks of the
        new ratio, every device pixel against the model."""
        waves = model_waves(SCREEN_ANSWERS)
        self.view(800, 600, 1)
        self.open(self.page(query="?frame=9", fragment=address(SCREEN_ANSWERS)), ready=IS_PICTURE)
        self.browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 10, "no frame drawn")
        for ratio in (1.25, 1.5, 1):
            with self.subTest(ratio=ratio):
                self.view(800, 600, ratio)
                deadline = time.monotonic() + 5
                while True:
                    try:
                        rect, room = self.shown_picture(ratio, False)
                        break
                    except AssertionError:
                        if time.monotonic() > deadline:
                            raise
                        time.sleep(0.1)
                self.assertEqual(judge(self.browser.screenshot_rgb(), rect, waves, 9, room), [])

    def test_narrow_rooms_still_show_the_picture(self):
        """Less than 320 device pixels wide, at least 200 high: the picture
        smaller, never a factor of 0, square or 4:3."""
        for width, height, ratio, tall in ((300, 500, 1, False), (300, 500, 1, True), (210, 600, 1.5, True),
                                           (319, 700, 1, True)):
            with self.subTest(width=width, ratio=ratio, tall=tall):
                self.view(width, height, ratio)
                self.open(self.page(query="?frame=2", fragment="1,50,5,2,160,100"), ready=IS_PICTURE)
                if tall:
                    self.browser.evaluate("document.getElementById('shape').click()")
                self.browser_frames(2)
                canvas = self.browser.evaluate(RECT % "'#screen'")
                room = self.browser.evaluate(RECT % "'#picture'")
                self.assertTrue(canvas[2] * ratio >= 200 and canvas[3] > 0, (canvas, room))
                self.assertLessEqual(canvas[0] + canvas[2], room[0] + room[2] + 0.01, (canvas, room))
                if tall:
                    self.assertIn("too small here", self.browser.evaluate("document.getElementById('shape').textContent"))
                self.browser.reset_view()


class Phone(PageTest):
    """The answer field and its question in view as an on-screen keyboard
    takes the bottom of the screen; targets to touch."""

    def field_in_view(self, top, bottom):
        field = self.browser.evaluate(RECT % "'#line'")
        self.assertGreaterEqual(field[1], top - 0.5, field)
        self.assertLessEqual(field[1] + field[3], bottom + 0.5, (field, bottom))
        asked = self.browser.evaluate("document.getElementById('transcript').lastElementChild"
                                      ".getBoundingClientRect().bottom")
        self.assertGreater(asked, top, "the question is out of view")

    def test_a_shrunk_layout_viewport(self):
        self.view(360, 740, 3, mobile=True)
        self.open(self.page())
        for answer in ("1", "50"):
            self.answer(answer)
        self.view(360, 352, 3, mobile=True)  # the keyboard up: 55 % of the height left
        self.browser_frames(3)
        self.field_in_view(0, 352)
        console = self.browser.evaluate(RECT % "'#console'")
        self.assertGreater(console[3], 100, "the introduction keeps the console from the screen")

    def test_a_shrunk_visual_viewport(self):
        self.view(360, 740, 3, mobile=True)
        self.open(self.page())
        for answer in ("1", "50", "5"):
            self.answer(answer)
        # Zoomed in to twice the size: the visual viewport is a quarter of the page.
        self.browser.call("Emulation.setPageScaleFactor", {"pageScaleFactor": 2})
        self.addCleanup(self.browser.call, "Emulation.setPageScaleFactor", {"pageScaleFactor": 1})
        self.browser.evaluate("visualViewport.scrollBy ? 0 : 0")
        self.browser.evaluate("window.scrollTo(0, 0); document.getElementById('line').focus(); 0")
        self.browser.evaluate("window.dispatchEvent(new Event('resize')); 0")
        self.browser_frames(3)
        top, height = self.browser.evaluate("[visualViewport.offsetTop + visualViewport.pageTop - scrollY,"
                                            " visualViewport.height]")
        self.field_in_view(top, top + height)

    def test_targets_at_least_24_css_pixels_apart(self):
        self.view(360, 740, 3, mobile=True)
        for answers in (None, "1 50 5 2 160 100"):
            with self.subTest(answers=answers):
                self.open(self.page(fragment=address(answers) if answers else ""))
                rects = self.browser.evaluate(
                    "Array.from(document.querySelectorAll('a, button'), e => e.getBoundingClientRect())"
                    ".filter(r => r.width > 0).map(r => [r.left, r.top, r.width, r.height])")
                self.assertTrue(rects)
                for r in rects:
                    self.assertGreaterEqual(min(r[2], r[3]), 24, r)
                for i, a in enumerate(rects):
                    for b in rects[i + 1:]:
                        apart = a[0] + a[2] <= b[0] or b[0] + b[2] <= a[0] or a[1] + a[3] <= b[1] or b[1] + b[3] <= a[1]
                        self.assertTrue(apart, (a, b))


class Globals(PageTest):
    def test_the_page_leaves_no_global_of_its_own(self):
        """Only the module's loader names itself on the window."""
        for url in (self.page(), "file://" + os.path.abspath(os.path.join(PAGE_DIR, "ripples.html"))):
            with self.subTest(url):
                self.open(url)
                names = self.browser.evaluate("Object.keys(window).filter(k => /ripples|stats/i.test(k))")
                self.assertTrue(set(names) <= {"createRipplesCore", "createRipplesCoreSimd128"}, names)


class Refusals(PageTest):
    def test_what_a_refusal_says(self):
        """The subject and its verb agree, and the length is in bytes: the
        address's own, or a bound where it is too long even to read."""
        self.open(self.page())
        for text, said in (
                ("'1,50,5,2,160,100,' + '9'.repeat(2 << 20)",
                 "The address's answers are too long for the page: 2,097,169 bytes, at most 1,048,576."),
                ("'%20'.repeat(1 << 19) + '9'.repeat((1 << 19) + 1)",
                 "The address's answers are too long for the page: 1,048,577 bytes, at most 1,048,576."),
                ("'9'.repeat(4 << 20)",
                 "The address's answers are too long for the page: more than 3,145,728 bytes, at most 1,048,576.")):
            with self.subTest(said):
                self.browser.evaluate("location.hash = %s" % text)
                self.browser.wait_for(REFUSED + ".startsWith(%s)" % json.dumps(said), 20, "not refused as " + said)
                self.browser.evaluate("location.hash = ''")
        self.browser.evaluate("document.getElementById('line').value = '1'.repeat(2 << 20)")
        self.browser.press("Enter")
        self.assertTrue(self.browser.evaluate(REFUSED + ".startsWith('The line is too long for the page: 2,097,153 "
                                              "bytes')"), self.browser.evaluate(REFUSED)[:200])


def framing_page(folder):
    """A page that shows the page in a frame with no full screen allowed."""
    with open(os.path.join(folder, "framed.html"), "w") as f:
        f.write('<!DOCTYPE html><link rel="icon" href="ripples.png">'
                '<iframe id="f" src="index.html#1,50,5,2,160,100" allow="fullscreen \'none\'" width="900"'
                ' height="600"></iframe>')


class NoFullScreen(PageTest):
    def test_the_button_only_where_there_is_full_screen(self):
        server = StaticServer(page_copy(self, framing_page))
        self.addCleanup(server.close)
        self.open(server.url + "index.html#1,50,5,2,160,100", ready=IS_PICTURE)
        self.assertFalse(self.browser.evaluate("document.getElementById('fullscreen').hidden"))
        self.browser.goto(server.url + "framed.html")
        inner = "document.getElementById('f').contentDocument"
        self.browser.wait_for("%s && %s.getElementById('picture') && !%s.getElementById('picture').hidden"
                              % (inner, inner, inner), 20, "the framed page did not start")
        self.assertTrue(self.browser.evaluate("%s.getElementById('fullscreen').hidden" % inner))


if __name__ == "__main__":
    unittest.main()
