"""Whole-process CPU while animating, side by side on private Xvfb servers:
ripples with fifteen waves; the floor program, which does per frame only
what the page design costs through Allegro (clear, 64,000 putpixel, the
paced flip); and the bare-X limit, which puts one precomputed frame through
a grey look-up on the screen with MIT-SHM on the same 70 Hz grid. Ripples
and the floor run with Allegro's default driver and with the plain window.

CPU is user + system time over wall time, read from /proc, for the program
(all its threads) and for the X server it draws on. The machine may be
shared, so its load wanders: the programs take turns within each round,
each ratio is taken within a round, and each figure is the median over
the rounds."""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.append(os.path.join(HERE, "..", "tests"))
import harness  # noqa: E402
from model import Wave, frames_matching  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
ROUNDS = int(os.environ.get("RIPPLES_CPU_ROUNDS", "3"))
SECONDS = float(os.environ.get("RIPPLES_CPU_SECONDS", "10"))
SETTLE = 1.0  # after the window appears, before measuring
SCREEN = "1024x768x24"

# Frequencies that share no short period, so that a paused picture tells
# which frame it is among the first thousands.
WAVES = [Wave(50, 3 + 0.37 * i, 2 + i % 3, (37 * i) % 320, (53 * i) % 200) for i in range(15)]
ANSWERS = "%d\n" % len(WAVES) + "".join(w.answers() for w in WAVES)
DRIVERS = {"default": None, "window": "[graphics]\ngfx_card = XWIN\n"}


def programs():
    """(name, driver, binary, answers) of every program a round runs."""
    ripples = os.path.join(BUILD, "ripples")
    floor = os.path.join(BUILD, "bench", "floor")
    out = []
    for driver in DRIVERS:
        out.append(("ripples", driver, ripples, ANSWERS))
        out.append(("floor", driver, floor, ""))
    out.append(("limit", None, os.path.join(BUILD, "bench", "xlimit"), ""))
    return out


def frame_number(shown, bound):
    found = frames_matching(WAVES, shown, bound)
    return found[0] if len(found) == 1 else None


def measure(name, driver, binary, answers, env=None):
    """(program CPU, X server CPU, frames shown a second or None) of one run."""
    x = harness.Xvfb(size=SCREEN)
    r = harness.Ripples(binary, answers, env=env, allegro_config=DRIVERS.get(driver), x=x)
    try:
        r.wait_for_window()
        time.sleep(SETTLE)
        counted = name == "ripples"
        if counted:  # paused pictures before and after tell how many frames were shown
            first, first_bound = r.paused_grey(), r.frame_bound()
            resumed = time.monotonic()
            r.press("p")
        t0 = time.monotonic()
        c0, s0 = harness.cpu_seconds(r.proc.pid), harness.cpu_seconds(x.proc.pid)
        time.sleep(SECONDS)
        c1, s1 = harness.cpu_seconds(r.proc.pid), harness.cpu_seconds(x.proc.pid)
        t1 = time.monotonic()
        if counted:
            last, last_bound = r.paused_grey(), r.frame_bound()
        r.end()
    finally:
        r.stop()
        x.stop()
    rate = None
    if counted:  # the model's work once the programs have stopped, off the clock
        n0, n1 = frame_number(first, first_bound), frame_number(last, last_bound)
        if n0 is not None and n1 is not None:
            rate = (n1 - n0) / (t1 - resumed)  # from one key-down to the other
    return (c1 - c0) / (t1 - t0), (s1 - s0) / (t1 - t0), rate


def main():
    runs = programs()
    results = {(name, driver): [] for name, driver, _, _ in runs}
    for n in range(ROUNDS):
        turn = runs[n % len(runs):] + runs[:n % len(runs)]  # a different program starts each round
        for name, driver, binary, answers in turn:
            got = measure(name, driver, binary, answers)
            results[(name, driver)].append(got)
            print("round %d  %-8s %-8s program %5.1f%%  X server %5.1f%%%s"
                  % (n + 1, name, driver or "-", got[0] * 100, got[1] * 100,
                     "  %.1f frames/s" % got[2] if got[2] is not None else ""), flush=True)

    def median(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else None

    def column(key, f):
        """f of each round's figures of one program, round by round."""
        return [f(*got) for got in results[key]]

    def program(prog, xs, rate):
        return prog

    def both(prog, xs, rate):
        return prog + xs

    def ratios(key, to, f):
        """The median over the rounds of each round's ratio: the programs of
        one round ran side by side, under the same load."""
        return median([a / b for a, b in zip(column(key, f), column(to, f))])

    print("\nmedian of %d interleaved rounds of %g s, %d waves, Xvfb %s, %s, %d processors"
          % (ROUNDS, SECONDS, len(WAVES), SCREEN, cpu_model(), os.cpu_count()))
    print("%-8s %-8s %8s %9s | %8s %8s | %8s %8s | %8s"
          % ("", "driver", "program", "X server", "prog/flr", "prog/lim", "both/flr", "both/lim", "frames/s"))
    limit = ("limit", None)
    rows = [limit] + [(name, driver) for driver in DRIVERS for name in ("floor", "ripples")]
    for name, driver in rows:
        key = (name, driver)
        line = "%-8s %-8s %7.1f%% %8.1f%% |" % (name, driver or "-", 100 * median(column(key, program)),
                                               100 * median(column(key, lambda p, x, r: x)))
        if name != "limit":
            floor = ("floor", driver)
            rate = median(column(key, lambda p, x, r: r))
            line += " %8.2f %8.2f | %8.2f %8.2f | %8s" % (
                ratios(key, floor, program), ratios(key, limit, program), ratios(key, floor, both),
                ratios(key, limit, both), "%.1f" % rate if rate is not None else "-")
        print(line)


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown processor"


if __name__ == "__main__":
    main()
