"""The page's paused frames in Debian's Firefox ESR, driven over WebDriver
BiDi by puppeteer-core (tests/firefox/, installed by make test; no browser
is downloaded): every wave set of the Chromium suite's table from both
modules, and one at several device-pixel ratios, square and 4:3, each judged
on a screenshot in device pixels against the model. Skipped, with a
message, only where firefox-esr is not installed."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness
from browser import StaticServer, png_rgb
from test_flash_model import table
from test_web import (FRAME_SETS, LOAD_FAILED, PHONE_READ, PHONE_SCRIPT, check_phone, MODULES, PAGE_DIR, SCREEN_ANSWERS, address, model_waves, page_copy,
                      strict_policy, without_wasm)
from web_screen import device_rect, judge, picture_factors

HERE = os.path.dirname(os.path.abspath(__file__))
FIREFOX = shutil.which("firefox-esr")
SHOTS = os.path.join(HERE, "firefox", "shots.mjs")
RATIOS = [(1.25, 1093, 614), (1.5, 1280, 720), (2, 800, 600)]


class Firefox(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not FIREFOX:
            raise unittest.SkipTest("firefox-esr is not installed (make test installs it)")
        if not os.path.isdir(os.path.join(HERE, "firefox", "node_modules", "puppeteer-core")):
            raise AssertionError("puppeteer-core is not installed in tests/firefox (make test installs it)")
        cls.server = StaticServer(PAGE_DIR)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def run_jobs(self, jobs, out):
        run = subprocess.run(["node", SHOTS, FIREFOX, out, json.dumps(jobs)], capture_output=True, text=True,
                             timeout=300, cwd=os.path.join(HERE, "firefox"))
        self.assertEqual(run.returncode, 0, run.stderr[-3000:])
        return json.loads(run.stdout.strip().splitlines()[-1])

    def read(self, jobs):
        """Runs jobs that each read a state, no screenshot; returns the report."""
        with tempfile.TemporaryDirectory(prefix="ripples-firefox-") as out:
            return self.run_jobs(jobs, out)

    def shoot(self, jobs):
        """Runs the jobs in one Firefox; returns each job's state and screenshot."""
        with tempfile.TemporaryDirectory(prefix="ripples-firefox-") as out:
            report = self.run_jobs(jobs, out)
            self.assertEqual(report["errors"], [], "the page reported errors in Firefox")
            shots = {}
            for job in jobs:
                with open(os.path.join(out, job["name"] + ".png"), "rb") as f:
                    shots[job["name"]] = png_rgb(f.read())
        return report["states"], shots

    def check(self, state, shot, waves, n, tall):
        ratio = state["ratio"]
        rect, whole = device_rect(state["screen"], ratio)
        room, _ = device_rect(state["room"], ratio)
        self.assertTrue(whole, "the canvas's edges fall between device pixels: %r" % state["screen"])
        kx, ky = picture_factors(room[2], room[3], tall)
        self.assertEqual(rect[2:], (320 * kx, 200 * ky))
        self.assertEqual(judge(shot, rect, waves, n, room), [])

    def test_paused_frames_equal_the_model(self):
        jobs, cases = [], {}
        for i, (name, answers, n) in enumerate(FRAME_SETS):
            for module in MODULES:
                query = "?frame=%d" % n + ("&kernel=portable" if module == "portable" else "")
                job = "set%d_%s" % (i, module)
                jobs.append({"name": job, "url": self.server.url + "index.html" + query + "#" + address(answers),
                             "width": 1000, "height": 700, "ratio": 1})
                cases[job] = (name, module, model_waves(answers), n)
        states, shots = self.shoot(jobs)
        for job, (name, module, waves, n) in cases.items():
            with self.subTest(name, module=module):
                self.assertEqual(states[job]["module"], module)
                self.check(states[job], shots[job], waves, n, False)

    def test_whole_blocks_at_each_ratio(self):
        """From disk, the single file: square and 4:3 at ratios 1.25, 1.5 and
        2; and a page opened at 1 whose window then shows at 1.5."""
        disk = "file://" + os.path.abspath(os.path.join(PAGE_DIR, "ripples.html"))
        jobs = []
        for ratio, width, height in RATIOS:
            for tall in (False, True):
                jobs.append({"name": "r%s_%s" % (ratio, tall), "url": disk + "?frame=9#" + address(SCREEN_ANSWERS),
                             "width": width, "height": height, "ratio": ratio,
                             "script": "document.getElementById('shape').click()" if tall else None})
        jobs.append({"name": "moved", "url": disk + "?frame=9#" + address(SCREEN_ANSWERS), "width": 1280,
                     "height": 720, "ratio": 1, "script": None, "ratioAfter": 1.5})
        states, shots = self.shoot(jobs)
        for job in jobs:
            tall = job["script"] is not None
            with self.subTest(ratio=job["ratio"], tall=tall, after=job.get("ratioAfter")):
                self.assertEqual(states[job["name"]]["ratio"], job.get("ratioAfter", job["ratio"]))
                self.check(states[job["name"]], shots[job["name"]], model_waves(SCREEN_ANSWERS), 9, tall)

    def test_flashing_pictures_open_paused_behind_a_warning(self):
        jobs = [{"name": "flash%d" % i, "url": self.server.url + "index.html#" + address(answers), "width": 1000,
                 "height": 700, "ratio": 1, "read": "[!document.getElementById('notice').hidden,"
                 " document.getElementById('notice-text').textContent]"} for i, (_, answers) in enumerate(table())]
        report = self.read(jobs)
        self.assertEqual(report["errors"], [])
        for job, (flashes, answers) in zip(jobs, table()):
            with self.subTest(answers):
                shown, said = report["states"][job["name"]]
                self.assertEqual(shown, flashes, said)

    def test_load_failures_say_what_to_do(self):
        """A strict policy, a network error: the console panel's message, and
        nothing thrown, Enter and a new address included. (index.html from
        disk loads its module in Firefox: the dialogue starts.)"""
        servers = [StaticServer(page_copy(self, change)) for change in (strict_policy, without_wasm)]
        for server in servers:
            self.addCleanup(server.close)
        poke = ("document.getElementById('line').value = '1 50 5 2 160 100';"
                " document.getElementById('line').dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter'}));"
                " location.hash = '1,50,5,2,160,100'")
        jobs = [{"name": "fail%d" % i, "url": server.url + "index.html", "width": 800, "height": 600, "ratio": 1,
                 "wait": LOAD_FAILED + ".includes('could not load')", "script": poke, "read": LOAD_FAILED}
                for i, server in enumerate(servers)]
        jobs.append({"name": "disk", "url": "file://" + os.path.join(page_copy(self), "index.html"), "width": 800,
                     "height": 600, "ratio": 1, "wait": "document.getElementById('transcript').textContent !== ''",
                     "read": LOAD_FAILED})
        report = self.read(jobs)
        # The policy's own report of the blocked sink comes as an error of the page.
        thrown = [e for e in report["exceptions"] if not e.startswith("Content-Security-Policy:")]
        self.assertEqual(thrown, [], "uncaught errors in Firefox")
        for job in jobs[:-1]:
            with self.subTest(job["url"]):
                self.assertIn("ripples.html", report["states"][job["name"]])
        self.assertEqual(report["states"]["disk"], "")

    def test_the_field_stays_in_view_in_a_shrunk_window(self):
        report = self.read([{"name": "phone", "url": self.server.url + "index.html", "width": 360, "height": 740,
                             "ratio": 3, "wait": "document.getElementById('transcript').textContent !== ''",
                             "script": PHONE_SCRIPT, "viewAfter": 352, "read": PHONE_READ}])
        self.assertEqual(report["errors"], [])
        check_phone(self, report["states"]["phone"])


# Run as CTest runs every suite (harness.run_suites): a run that passed
# with its tests skipped ends with 77, so it is not counted a pass.
if __name__ == "__main__":
    sys.exit(harness.run_suites(["test_web_firefox"]))
