"""A long run of the real program with fifteen waves: its resident memory
must stay flat after the first frames and its frames must stay paced.

    RIPPLES_BINARY=build/ripples python3 tools/soak.py [SECONDS]

Every minute or so the animation is paused and the picture matched to the
number of phase advances since the last pause (against the independent
model in tests/model.py), which gives the frames shown per second over
that stretch. Resident memory is read from /proc every few seconds.
"""
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))

from harness import BINARY, MOST_FRAMES_PER_SECOND, Ripples  # noqa: E402
from model import Wave, advance, picture, pixel, shown_grey  # noqa: E402

# A wave of frequency f repeats its picture every 270 / f frames' worth of
# f periods; frequencies with fractions make that many periods no whole
# number, so within a stretch no picture comes back. Amplitudes small
# enough that the sum stays within the ramp.
FREQUENCIES = [1.37, 2.11, 3.53, 1.91, 2.77, 4.13, 0.83, 3.07, 1.59, 2.39, 3.31, 1.13, 2.63, 4.51, 0.97]
SPEEDS = [1, 2, 3, -1, -2, 5, 7, -3, 4, 6, 2, 3, 1, -1, 2]
WAVES = [Wave(8, f, s, 20 + 19 * i, 10 + 12 * i) for i, (f, s) in enumerate(zip(FREQUENCIES, SPEEDS))]
RATE_RANGE = (60, 72)  # frames shown per second: the display's refresh
SPAN = 10              # seconds of the first and the last measured stretch
STRETCH = 60           # seconds between pauses in between
RSS_EVERY = 2          # seconds between memory readings
RSS_SLACK_KB = 0       # growth allowed after the first frames
PROBES = [(p * 7919) % 64000 for p in range(97)]


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS for %d" % pid)


class Memory(threading.Thread):
    """Resident memory of the process, every few seconds, until stopped."""

    def __init__(self, pid, started):
        super().__init__(daemon=True)
        self.pid, self.started = pid, started
        self.samples = []  # (seconds since start, kB)
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set():
            self.samples.append((time.monotonic() - self.started, resident_kb(self.pid)))
            self.done.wait(RSS_EVERY)


def matches(offsets, shown):
    """The picture at these offsets is the one shown: the probes first, then every pixel."""
    for p in PROBES:
        if shown_grey(pixel(WAVES, offsets, p)) != shown[p]:
            return False
    return picture(WAVES, offsets) == shown


def advances_to(offsets, shown, most):
    """Each number of advances from offsets, up to most, that gives the picture shown."""
    found = []
    for k in range(most + 1):
        if matches(offsets, shown):
            found.append((k, offsets))
        offsets = advance(offsets, WAVES)
    return found


def soak(seconds):
    answers = "%d\n" % len(WAVES) + "".join(w.answers() for w in WAVES)
    r = Ripples(BINARY, answers)
    try:
        r.wait_for_window()
        memory = Memory(r.proc.pid, r.started)
        memory.start()
        time.sleep(3)
        shown = r.paused_grey()
        first = advances_to([0] * len(WAVES), shown, r.frame_bound())
        assert len(first) == 1, "frames matching the first pause: %r" % [k for k, _ in first]
        offsets = first[0][1]
        rss_base = resident_kb(r.proc.pid)
        rates = []  # (seconds since start at the pause, frames per second)
        end = r.started + seconds
        while True:
            # SPAN first, then stretches of up to STRETCH, leaving SPAN for the last.
            left = end - time.monotonic() - SPAN
            stretch = SPAN if not rates or left < 2 * SPAN else min(STRETCH, left - SPAN)
            resumed = time.monotonic()
            r.press("p")
            time.sleep(stretch)
            paused = time.monotonic()
            shown = r.paused_grey()
            most = int((paused - resumed) * MOST_FRAMES_PER_SECOND) + 10
            found = [(k, o) for k, o in advances_to(offsets, shown, most) if k]
            assert len(found) == 1, "frames matching the pause at %.0f s: %r" % (
                paused - r.started, [k for k, _ in found])
            k, offsets = found[0]
            rates.append((paused - r.started, k / (paused - resumed)))
            print("%7.0f s  %5.1f frames/s  %6d kB resident" % (rates[-1] + (resident_kb(r.proc.pid),)),
                  flush=True)
            if len(rates) > 1 and stretch == SPAN:
                break
        status = r.end()
        memory.done.set()
        memory.join()
        later = [kb for t, kb in memory.samples if t > rates[0][0]]
        print("resident memory: %d kB after the first frames, %d-%d kB later (%d readings), "
              "largest growth %d kB" % (rss_base, min(later), max(later), len(later), max(later) - rss_base))
        print("frames per second: %.1f at the start, %.1f at the end, %.1f-%.1f in all"
              % (rates[0][1], rates[-1][1], min(v for _, v in rates), max(v for _, v in rates)))
        problems = []
        if max(later) - rss_base > RSS_SLACK_KB:
            problems.append("resident memory grew by %d kB" % (max(later) - rss_base))
        for name, (_, rate) in (("start", rates[0]), ("end", rates[-1])):
            if not RATE_RANGE[0] <= rate <= RATE_RANGE[1]:
                problems.append("%.1f frames/s at the %s" % (rate, name))
        if status != 0 or r.stderr():
            problems.append("Esc ended it with status %r and stderr %r" % (status, r.stderr()))
        return problems
    finally:
        r.stop()


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 600
    problems = soak(seconds)
    for p in problems:
        print("FAIL:", p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
