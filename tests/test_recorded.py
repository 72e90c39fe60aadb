"""The screen recorded frame by frame (tests/recorder.py) while the picture
changes its presentation or comes back from a stop: every frame shows
black, or the paused frame exactly where the presentation in force puts
it; never the picture at the other presentation's place or size, a window
framed with the old picture in it, or a page left undrawn."""
import re
import signal
import time
import unittest

import harness
from harness import Ripples, StopAtTimeout, Xvfb, wait_until
from recorder import Recorder
from test_desktops import Openbox
from test_monitors import ended_cleanly, place
from test_scaled import ANSWERS, grab, paused_frame, scaled_picture, viewable_size

FULL = (160, 40, 5)  # 1920x1080: the full screen's picture, left, top and factor
WINDOW = (1280, 800, 4)
SWITCHES = 3  # each way, per case


def crop(shot, w, x0, y0, cw, ch):
    return b"".join(shot[((y0 + y) * w + x0) * 3:((y0 + y) * w + x0 + cw) * 3] for y in range(ch))


def frame_extents(x, window):
    """The window manager's frame around the window: left, right, top, bottom."""
    said = x.run("xprop", "-id", window, "_NET_FRAME_EXTENTS").stdout
    m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", said)
    return tuple(int(v) for v in m.groups()) if m else (0, 0, 0, 0)


def what_it_shows(frame, paused, client, extents):
    """"black", "full" or "window" for a right frame; else what is wrong.
    A window manager's frame may show around an empty window: it draws it
    as it maps the window, before the program can draw into it, and now and
    then maps a window to be held full screen framed for a moment first
    (doc/DEVELOPMENT.md); such a frame, with next to nothing on it (under
    5 % of the screen, where a picture takes half of it or more), is
    "framed black"."""
    _, shot, w, h = frame
    if not any(shot):
        return "black"
    if w * h - shot[0::3].count(0) < w * h // 20:  # a grey of the picture has red in it
        return "framed black"
    try:
        if scaled_picture(shot, w, h, *FULL[:2], FULL[2], FULL[2]) == paused:
            return "full"
    except AssertionError:
        pass
    cx, cy = client
    cw, ch, k = WINDOW
    left, right, top, bottom = extents
    fx, fy, fw, fh = cx - left, cy - top, cw + left + right, ch + top + bottom
    outside = bytearray(shot)
    for y in range(max(0, fy), min(h, fy + fh)):
        outside[(y * w + max(0, fx)) * 3:(y * w + min(w, fx + fw)) * 3] = bytes((min(w, fx + fw) - max(0, fx)) * 3)
    if any(outside):
        return "something outside the window's place"
    inside = crop(shot, w, cx, cy, cw, ch)
    try:
        if scaled_picture(inside, cw, ch, 0, 0, k, k) == paused:
            return "window"
    except AssertionError as e:
        return "a wrong picture in the window (%s)" % e
    return "another frame in the window"


class RecordedSwitch(unittest.TestCase):
    """Alt+Enter both ways, paused, several times, with no window manager
    and under openbox, each switch recorded."""

    def test_only_black_or_the_right_picture(self):
        guard = StopAtTimeout()
        for wm in (None, Openbox):
            with self.subTest(wm=wm.__name__ if wm else "none"), guard:
                x = Xvfb("1920x1080x24")
                self.addCleanup(x.stop)
                if wm:
                    manager = wm(x)
                    self.addCleanup(manager.stop)
                r = Ripples(harness.BINARY, ANSWERS, x=x, args=[])
                self.addCleanup(r.stop)
                full = lambda: scaled_picture(*grab(x), *FULL[:2], FULL[2], FULL[2])  # noqa: E731
                paused = paused_frame(self, r, full, lambda: harness.press(x, "p"))
                for n in range(2 * SWITCHES):
                    to_window = n % 2 == 0
                    recorder = Recorder(x.display).start()
                    harness.press(x, "alt+Return")
                    if to_window:
                        window = viewable_size(x, "%dx%d" % WINDOW[:2])
                        x.run("xdotool", "mousemove", "--window", window, "10", "10")
                        read = lambda: scaled_picture(*grab(x, window), 0, 0, WINDOW[2], WINDOW[2])  # noqa: E731
                    else:
                        read = full
                    harness.shown_again(read, paused, "the switch ended on another frame")
                    frames = recorder.stop()
                    if to_window:  # where the window is: also where it was, switching back
                        client = place(x, window)[:2]
                        extents = frame_extents(x, window)
                    shown = [(round(f[0], 3), what_it_shows(f, paused, client, extents)) for f in frames]
                    wrong = [s for s in shown if s[1] not in ("black", "framed black", "full", "window")]
                    self.assertEqual(wrong, [], "switch %d %s: frames %r" % (n, "to the window" if to_window
                                                                            else "to the full screen", shown))
                    self.assertEqual(shown[-1][1], "window" if to_window else "full")
                ended_cleanly(self, r, manager if wm else None, x)


class RecordedStop(unittest.TestCase):
    """A stop and SIGCONT in the full screen, paused: once the paused frame
    is back, nothing else shows (no page left undrawn flipped into view)."""

    def test_the_paused_frame_and_nothing_after(self):
        x = Xvfb("1920x1080x24")
        self.addCleanup(x.stop)
        r = Ripples(harness.BINARY, ANSWERS, x=x, args=[], process_group=0)
        self.addCleanup(r.stop)
        full = lambda: scaled_picture(*grab(x), *FULL[:2], FULL[2], FULL[2])  # noqa: E731
        paused = paused_frame(self, r, full, lambda: harness.press(x, "p"))
        for n in range(SWITCHES):
            r.proc.send_signal(signal.SIGTSTP)
            wait_until(lambda: harness.proc_stat(r.proc.pid)[0] == "T", 10, "ripples did not stop")
            wait_until(lambda: not any(grab(x)[0]), 10, "the stopped program's picture stayed on the screen")
            recorder = Recorder(x.display).start()
            r.proc.send_signal(signal.SIGCONT)
            harness.shown_again(full, paused, "continued, another frame")
            time.sleep(0.3)
            frames = recorder.stop()
            # Before it, black and the paused frame being drawn in view.
            shown = [what_it_shows(f, paused, (0, 0), (0, 0, 0, 0)) == "full" for f in frames]
            self.assertIn(True, shown, "stop %d: the paused frame was never recorded" % n)
            self.assertEqual(shown[shown.index(True):], [True],
                             "stop %d: something else after the paused frame came back (%d frames: %r)" %
                             (n, len(shown), shown))
        self.assertEqual(r.end(), 0)
        self.assertEqual(r.stderr(), "")


if __name__ == "__main__":
    unittest.main()
