"""The page in WebKit (Debian's WebKitWebDriver with WebKitGTK's
MiniBrowser, on a private Xvfb; make test installs webkit2gtk-driver):
paused frames from both modules judged on screenshots in device pixels
against the model, the flash warning on the core's table, and each way the
module can fail to load. Skipped, with a message, only where
WebKitWebDriver is not installed."""
import os
import sys
import unittest

import harness
from browser import StaticServer, png_rgb
from test_flash_model import table
from test_web import (FRAME_SETS, SCREEN_ANSWERS, IS_DIALOGUE, IS_PICTURE, LOAD_FAILED, PHONE_READ, check_phone, MODULES, PAGE_DIR, RECT, address,
                      model_waves, page_copy, phone_script, strict_policy, without_wasm)
from web_screen import device_rect, judge, picture_factors
import webkit

DRAWN = "document.getElementById('screen').ripplesStats.drawn > 0"


class WebKitTest(unittest.TestCase):
    """One WebKit, at the class's scale, and the page's server."""
    scale = 1

    @classmethod
    def setUpClass(cls):
        if not webkit.DRIVER:
            raise unittest.SkipTest("WebKitWebDriver is not installed (make test installs webkit2gtk-driver)")
        cls.server = StaticServer(PAGE_DIR)
        cls.browser = webkit.WebKit(scale=cls.scale)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def open(self, url, ready):
        self.browser.goto("about:blank")
        self.browser.goto(url)
        self.browser.wait_for("document.readyState === 'complete' && (%s)" % ready, 30, "the page did not start: " + url)

    def judge_window(self, answers, n, tall):
        ratio = self.browser.evaluate("devicePixelRatio")
        self.assertEqual(ratio, self.scale)
        rect, whole = device_rect(self.browser.evaluate(RECT % "'#screen'"), ratio)
        room, _ = device_rect(self.browser.evaluate(RECT % "'#picture'"), ratio)
        self.assertTrue(whole, "the canvas's edges fall between device pixels")
        kx, ky = picture_factors(room[2], room[3], tall)
        self.assertEqual(rect[2:], (320 * kx, 200 * ky))
        self.assertEqual(judge(png_rgb(self.browser.screenshot_png()), rect, model_waves(answers), n, room), [])



class WebKitPage(WebKitTest):
    def test_paused_frames_equal_the_model(self):
        """Every device pixel of the window, from both modules."""
        for name, answers, n in FRAME_SETS:
            for module in MODULES:
                with self.subTest(name, module=module):
                    query = "?frame=%d" % n + ("&kernel=portable" if module == "portable" else "")
                    self.open(self.server.url + "index.html" + query + "#" + address(answers), DRAWN)
                    self.assertEqual(self.browser.evaluate("document.getElementById('screen').ripplesStats.module"),
                                     module)
                    self.judge_window(answers, n, False)

    def test_flashing_pictures_open_paused_behind_a_warning(self):
        for flashes, answers in table():
            with self.subTest(answers):
                self.open(self.server.url + "index.html#" + address(answers), IS_PICTURE)
                self.assertEqual(self.browser.evaluate("!document.getElementById('notice').hidden"), flashes)

    def test_load_failures_say_what_to_do(self):
        """A strict policy and a network error: the console panel's message,
        and Enter and a new address after it throw nothing (window.onerror
        counts what would)."""
        servers = [StaticServer(page_copy(self, change)) for change in (strict_policy, without_wasm)]
        for server in servers:
            self.addCleanup(server.close)
        for server in servers:
            with self.subTest(server.url):
                self.open(server.url + "index.html", LOAD_FAILED + ".includes('could not load')")
                said = self.browser.evaluate(LOAD_FAILED)
                self.assertIn("ripples.html", said)
                self.browser.evaluate(
                    "(window.thrown = 0, window.addEventListener('error', () => thrown++),"
                    " window.addEventListener('unhandledrejection', () => thrown++),"
                    " document.getElementById('line').value = '1 50 5 2 160 100',"
                    " document.getElementById('line').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter'})),"
                    " location.hash = '1,50,5,2,160,100', 0)")
                self.browser.evaluate("new Promise((r) => setTimeout(r, 300))")
                self.assertEqual(self.browser.evaluate("window.thrown"), 0)
                self.assertEqual(self.browser.evaluate(LOAD_FAILED), said)

    def test_the_single_file_from_disk(self):
        disk = "file://" + os.path.abspath(os.path.join(PAGE_DIR, "ripples.html"))
        self.open(disk + "?frame=5#1,50,5,2,160,100", DRAWN)
        self.assertTrue(self.browser.evaluate(IS_PICTURE))
        self.open(disk, IS_DIALOGUE + " && document.getElementById('transcript').textContent !== ''")

    def shrink_window(self):
        outer = self.browser.evaluate("outerHeight - innerHeight")  # the window's own bars
        self.browser.set_size(360, 352 + outer)

    def zoom_in(self):
        """Four steps of the browser's own zoom (Ctrl and +), about twice the
        size: WebKitGTK keeps its device-pixel ratio and shrinks both
        viewports alike, in CSS pixels. (It has no pinch zoom here, the one
        way to shrink the visual viewport alone.)"""
        self.addCleanup(self.browser.press, "ctrl+0")
        self.browser.press(*["ctrl+plus"] * 4)

    def test_the_field_stays_in_view_in_a_shrunk_viewport(self):
        """As an on-screen keyboard shrinks it, in a window made smaller or
        zoomed in while the field is focused."""
        for name, shrink, view in (("window", self.shrink_window, 353), ("zoom", self.zoom_in, 360)):
            with self.subTest(name):
                self.open(self.server.url + "index.html", "document.getElementById('transcript').textContent !== ''")
                self.addCleanup(self.browser.set_size, 1000, 700)
                self.browser.set_size(360, 740)
                # Four answers: with fewer, WebKit's lines at this width leave
                # the field in view without the page's help.
                self.browser.evaluate(phone_script(("1", "50", "5", "2")))
                shrink()
                self.browser.wait_for("innerHeight <= %d" % view, 10, "the viewport did not shrink")
                self.browser.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))")
                check_phone(self, self.browser.evaluate(PHONE_READ))


class WebKitAtRatio2(WebKitTest):
    """The window at GTK's scale 2: a device-pixel ratio of 2, square and 4:3
    pixels judged in device pixels. (WebKitGTK takes its ratio from the whole
    window scale: no fractional ratio, and no change of it while it runs,
    not even by its zoom.)"""
    scale = 2

    def test_paused_frames_equal_the_model(self):
        for tall in (False, True):
            with self.subTest(tall=tall):
                self.open(self.server.url + "index.html?frame=9#" + address(SCREEN_ANSWERS), DRAWN)
                if tall:
                    self.browser.evaluate("document.getElementById('shape').click()")
                    self.browser.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))")
                self.judge_window(SCREEN_ANSWERS, 9, tall)


# Run as CTest runs every suite (harness.run_suites): a run that passed
# with its tests skipped ends with 77, so it is not counted a pass.
if __name__ == "__main__":
    sys.exit(harness.run_suites(["test_web_webkit"]))
