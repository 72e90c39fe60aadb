"""The Windows program, ripples.exe, under Wine on a 1920x1080 Xvfb: the
console tests' dialogue table (the same bytes, each line ending CR LF as
Windows' text mode writes it), the paused picture read from the screen
against the model, full screen and window and with --scale 1, the keys,
the close button, Ctrl+C in a real terminal, and the command line as the
Linux program answers it."""
import os
import subprocess
import tempfile
import time
import unittest

import harness
import wine
import wm_close
from harness import Terminal, asked, wait_until
from model import RAMP_GREYS, Wave, frames_matching
import test_dialogue_binary
from test_desktops import Openbox
from wine import Session, ShownPicture, shown_run

WAVES = [Wave(50, 5, 2, 100, 80), Wave(40, 7, 3, 220, 130)]
ANSWERS = "2\n" + "".join(w.answers() for w in WAVES)
FULL = ((), (5, 5), wine.SCREEN)  # args, factors, window size
WINDOW = (("--window",), (4, 4), (1280, 800))  # the largest factor within 90 % of the screen


def crlf(text):
    return text.replace("\n", "\r\n")


def setUpModule():
    global session
    session = Session()


def tearDownModule():
    session.stop()


class Dialogue(unittest.TestCase):
    def test_bytes_written_picture_and_exit_status(self):
        guard = harness.StopAtTimeout()
        check = test_dialogue_binary.DialogueThroughThePipe.check_picture
        for name, stdin, stdout, stderr, picture in test_dialogue_binary.CASES:
            # Some of the sums flash: started at once, as the Linux suite starts them.
            with self.subTest(name), guard, shown_run(session, stdin, args=("--allow-flashing",)) as r:
                check(self, r, picture)
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stdout(), crlf(stdout))
                self.assertEqual(r.stderr(), crlf(stderr))


class Picture(unittest.TestCase):
    def shown_frame(self, r, what):
        shown = r.paused_grey()
        self.assertLessEqual(set(shown), RAMP_GREYS, "every pixel one of the ramp's greys")
        found = frames_matching(WAVES, shown, r.frame_bound())
        self.assertTrue(found, "%s: the picture is no frame of these waves" % what)
        return found

    def test_paused_frames_equal_the_model(self):
        cases = [
            FULL,
            WINDOW,
            (("--scale", "1"), (1, 1), wine.SCREEN),
            (("--window", "--scale", "1"), (1, 1), (320, 200)),
            (("--aspect", "4:3"), (4, 5), wine.SCREEN),
            (("--window", "--scale", "3"), (3, 3), (960, 600)),
        ]
        for args, factors, size in cases:
            with self.subTest(" ".join(args) or "full screen"), shown_run(session, ANSWERS, args, factors, size) as r:
                r.drawn_grey()
                self.shown_frame(r, " ".join(args))
                self.assertEqual(r.end(), 0)
                self.assertEqual(r.stderr(), "")

    def test_p_pauses_and_resumes(self):
        with shown_run(session, ANSWERS) as r:
            r.wait_until_moving(r.drawn_grey())
            first = harness.frame_shown(self, self.shown_frame(r, "paused"))
            shown = r.grey()
            r.press("p")
            r.wait_until_moving(shown)
            later = [n for n in self.shown_frame(r, "paused again") if n > first]
            self.assertEqual(len(later), 1, later)
            self.assertEqual(r.end(), 0)

    def test_alt_enter_and_f11_switch_both_ways(self):
        with shown_run(session, ANSWERS) as r:
            self.shown_frame(r, "full screen")
            for key, (args, factors, size) in [("alt+Return", WINDOW), ("alt+Return", FULL), ("F11", WINDOW),
                                               ("F11", FULL)]:
                r.press(key)
                r.kx, r.ky = factors
                r.wait_for_window(size)
                still = r.still_grey(what="the picture never stood still after %s" % key)
                self.assertTrue(frames_matching(WAVES, still, r.frame_bound()),
                                "after %s to %r: the picture is no frame of these waves" % (key, size))
                r.press("p")  # running again, then paused by shown_frame
                self.shown_frame(r, "after %s" % key)
            self.assertEqual(r.end(), 0)
            self.assertEqual(r.stderr(), "")

    def test_close_button_ends_with_status_0(self):
        args, factors, size = WINDOW
        with shown_run(session, ANSWERS, args, factors, size) as r:
            window = r.geometry[0]
            r.drawn_grey()
            wm_close.close_window(session.x.display, int(window))
            self.assertEqual(r.wait(timeout=15), 0)
            self.assertEqual(r.stderr(), "")


class NarrowMonitor(unittest.TestCase):
    """A monitor 1366 pixels wide, as many laptops' are: a width that is no
    multiple of 4, which Allegro's windowed driver takes only where its page
    needs no colour conversion
    (tools/allegro-windows/04-any-width-without-conversion.patch). On a
    true colour desktop the full screen covers it, the picture at 3 x 3 in
    the middle; on a 256-colour desktop the page is converted, and there is
    no full screen: by default the program says so in one line and shows
    its window, asked for with --fullscreen it ends with status 1 and the
    reason. Wine keeps one screen for a whole prefix, so each desktop runs
    in a copy of the suite's prefix (hard links) with a wineserver and an
    Xvfb of its own."""

    def session(self, depth):
        room = tempfile.TemporaryDirectory()
        self.addCleanup(room.cleanup)
        prefix = os.path.join(room.name, "prefix")
        harness.run_command(["cp", "-al", wine.PREFIX, prefix], "the prefix's copy", check=True)
        started = Session((1366, 768), prefix, depth)
        self.addCleanup(started.stop)
        return started

    def test_the_full_screen_covers_it(self):
        with shown_run(self.session(24), ANSWERS, (), (3, 3), (1366, 768)) as r:
            self.assertEqual(r.geometry[1:], (0, 0, 1366, 768))
            r.drawn_grey()
            Picture.shown_frame(self, r, "full screen on 1366 x 768")
            self.assertEqual(r.end(), 0)
            self.assertEqual(r.stderr(), "")

    def test_no_full_screen_with_256_colours(self):
        session = self.session(8)
        with self.subTest("default"), shown_run(session, ANSWERS, (), (3, 3), (960, 600)) as r:
            self.assertEqual(r.end(), 0)
            self.assertEqual(r.stderr(), "ripples: the full screen could not be set (Resolution not supported); "
                                         "showing a window instead\r\n")
        with self.subTest("--fullscreen"), wine.WineRipples(session, ANSWERS, ("--fullscreen",)) as r:
            try:
                status = r.wait(30)
            except harness.TimedOut:
                raise AssertionError("ripples.exe --fullscreen did not end (%s)" % r.notes()) from None
            self.assertEqual(status, 1, r.notes())
            self.assertEqual(r.stderr(), "ripples: cannot set the graphics mode: Resolution not supported\r\n")


class ConsoleLessStart(unittest.TestCase):
    """ripples.exe started as a double-click starts it (wine start), under
    openbox: Windows opens a console for it, which must have the keys for
    the questions, and the picture's window must have them once it shows."""

    def x_focus(self):
        return session.run("xdotool", "getwindowfocus").stdout.strip()

    def test_keys_follow_the_console_then_the_picture(self):
        wm = Openbox(session.x)
        self.addCleanup(wm.stop)
        proc = subprocess.Popen([wine.WINE64, "start", "/wait", "/unix", wine.EXE], env=session.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.stop_process, proc)
        console = wait_until(lambda: session.run("xdotool", "search", "--onlyvisible", "--class",
                                                 "conhost.exe").stdout.split(), 30, "no console opened")[0]
        # Closing the console ends the program at any point: asked of
        # openbox, which does nothing for a window that is gone.
        self.addCleanup(session.run, "wmctrl", "-i", "-c", console)
        # Allegro's window, made by allegro_init, takes the foreground; the
        # program gives it back to the console before its first question.
        wait_until(lambda: session.run("xdotool", "search", "--name", "^ripples$").stdout.split(), 30,
                   "Allegro's window was never made")
        time.sleep(1)  # it has by then, as its first question shows
        wait_until(lambda: self.x_focus() == console, 10, "the console has not the keys for the questions")
        session.run("xdotool", "type", "--delay", "20", ANSWERS.replace("\n", " ").strip())
        session.run("xdotool", "key", "Return")
        shown = ShownPicture(session)
        window = shown.wait_for_window(wine.SCREEN)[0]
        wait_until(lambda: self.x_focus() == window, 10, "the picture's window has not the keys")
        shown.paused_grey()  # P typed to the keyboard's focus reached the frame loop
        shown.press("Escape")
        self.assertEqual(harness.wait_for_end(proc, 15), 0)


class CommandLine(unittest.TestCase):
    """--help, --version and every mistake: what the Linux program writes,
    byte for byte but for the line ends, and its exit status."""

    def test_answers_as_on_linux(self):
        cases = [["--help"], ["-h"], ["--version"], ["--bogus"], ["-x"], ["extra"], ["--scale"], ["--scale", "0"],
                 ["--scale=17"], ["--scale", "1x"], ["--aspect", "5:4"], ["--aspect"], ["--help", "--bogus"],
                 ["--bogus", "--help"], ["--window", "--version"]]
        for args in cases:
            with self.subTest(" ".join(args)):
                linux = harness.run_command([harness.BINARY] + args, capture_output=True, stdin=subprocess.DEVNULL)
                windows = harness.run_command(wine.wine_command(args), capture_output=True, env=session.env,
                                              stdin=subprocess.DEVNULL, timeout=30)
                self.assertEqual(windows.stdout, crlf(linux.stdout.decode()).encode())
                self.assertEqual(windows.stderr, crlf(linux.stderr.decode()).encode())
                self.assertEqual(windows.returncode, linux.returncode)


class Console(unittest.TestCase):
    """ripples.exe in a real terminal (tmux), which Wine makes its console."""

    def last_line(self, term):
        """The terminal's last line from the program, not tmux's own note."""
        return [line for line in term.screen().splitlines() if line.strip() and "Pane is dead" not in line][-1]

    def test_ctrl_c_and_ctrl_break_while_the_picture_runs_give_the_screen_back(self):
        """Each reported as the C runtime numbers it, SIGINT 2 and SIGBREAK
        21. A terminal has no Break key: console_break.exe sends it to the
        console the program runs in, once a file of the test's is made."""
        def ctrl_c(term, trigger):
            term.type("C-c")

        def ctrl_break(term, trigger):
            open(trigger, "w").close()

        with tempfile.TemporaryDirectory() as d:
            trigger = os.path.join(d, "break")
            for key, command, send, number in [("Ctrl+C", None, ctrl_c, 2),
                                                ("Ctrl+Break", wine.break_command(trigger), ctrl_break, 21)]:
                with self.subTest(key):
                    term, _ = wine.picture_in_terminal(self, session, ANSWERS, command=command)
                    send(term, trigger)
                    # Windows' own status for an end by the console's
                    # events, 0xC000013A, of which Wine passes the low byte on.
                    self.assertEqual(term.ended(timeout=15), (0x3A, None), key)
                    self.assertTrue(self.last_line(term).endswith("ripples: shutting down on signal %d" % number),
                                    "%s: %s" % (key, term.screen()))
                    wait_until(lambda: session.run("xdotool", "search", "--onlyvisible", "--name",
                                                   "^ripples$").returncode != 0,
                               10, "the picture's window stayed after %s" % key)
                    term.stop()

    def test_ctrl_c_in_the_dialogue_ends_at_once(self):
        term = Terminal(wine.terminal_command(), dict(session.env))
        self.addCleanup(term.stop)
        wine.wait_for_console(term)
        term.type("2", "Enter")
        term.wait_for(harness.WAVE_PROMPTS[0].strip())
        term.type("C-c")
        self.assertEqual(term.ended(timeout=15), (0x3A, None))
        self.assertTrue(self.last_line(term).endswith("Shutting down Allegro due to signal #2"), term.screen())


if __name__ == "__main__":
    unittest.main()
