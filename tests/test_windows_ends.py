"""ripples.exe started and ended many times over under Wine, with no window
manager and under openbox: every start must show its picture, and every
end, by Esc, by the window's close button or by Ctrl+C in its console, must
end the process with its status. Each of these once failed one run in a
few: the window thread blocked while the keyboard was installed (no
picture, no key answered), and the window driver's shutdown deadlocked
with the window thread when a window manager moved the focus (the window
gone, the process left)."""
import unittest

import harness
import wine
import wm_close
from test_desktops import Openbox
from test_windows import ANSWERS, FULL, WINDOW
from wine import Session, shown_run

ROUNDS = 20
END_SECONDS = 15


def setUpModule():
    global session
    session = Session()


def tearDownModule():
    session.stop()


def presentation(i):
    """Full screen and window in turn."""
    return FULL if i % 2 == 0 else WINDOW


class Ends(unittest.TestCase):
    def rounds(self, end):
        """`end`(i, what) run ROUNDS times with no window manager, then as
        many under openbox."""
        for desktop in ("no window manager", "openbox"):
            wm = Openbox(session.x) if desktop == "openbox" else None
            try:
                for i in range(ROUNDS):
                    with self.subTest(desktop=desktop, round=i + 1):
                        end(i, "round %d of %d, %s" % (i + 1, ROUNDS, desktop))
            finally:
                if wm is not None:
                    wm.stop()

    def ended_by(self, r, what, how):
        try:
            return r.wait(END_SECONDS)
        except harness.TimedOut:
            raise AssertionError("%s did not end ripples.exe within %d s (%s)" % (how, END_SECONDS, what)) from None

    def test_esc(self):
        def end(i, what):
            args, factors, size = presentation(i)
            with shown_run(session, ANSWERS, args, factors, size) as r:
                r.paused_grey()  # the keys known to reach the frame loop
                r.press("Escape")
                self.assertEqual(self.ended_by(r, what, "Esc"), 0, what)
        self.rounds(end)

    def test_close_button(self):
        def end(i, what):
            args, factors, size = WINDOW
            with shown_run(session, ANSWERS, args, factors, size) as r:
                r.drawn_grey()
                wm_close.close_window(session.x.display, int(r.geometry[0]))
                self.assertEqual(self.ended_by(r, what, "the close button"), 0, what)
        self.rounds(end)

    def test_ctrl_c(self):
        def end(i, what):
            term, _ = wine.picture_in_terminal(self, session, ANSWERS)
            term.type("C-c")
            try:
                how = term.ended(timeout=END_SECONDS)
            except harness.TimedOut:
                raise AssertionError("Ctrl+C did not end ripples.exe within %d s (%s)" % (END_SECONDS, what)) from None
            self.assertEqual(how, (0x3A, None), what)  # the low byte of Windows' 0xC000013A
            term.stop()
        self.rounds(end)


if __name__ == "__main__":
    unittest.main()
