"""Whole-process CPU of ripples while it animates under a private Xvfb,
beside the floor program that does only what the page design does per
frame. CPU is user + system time over wall time, read from /proc."""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
import harness  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
SECONDS = 10.0  # the figures wander by a tenth between runs; longer steadies them


def waves(n):
    return "%d\n" % n + "".join("50 5 %d %d %d\n" % (2 + i % 3, (37 * i) % 320, (53 * i) % 200) for i in range(n))


def measure(binary, answers, pause=False):
    r = harness.Ripples(binary, answers)
    try:
        r.wait_for_window()
        time.sleep(1.0)  # past the start-up's own work
        if pause:
            r.paused_grey()
        c0, t0 = harness.cpu_seconds(r.proc.pid), time.monotonic()
        time.sleep(SECONDS)
        return (harness.cpu_seconds(r.proc.pid) - c0) / (time.monotonic() - t0)
    finally:
        r.end()
        r.stop()


def main():
    # the floor before and after, so that a drift in the machine shows
    floor = measure(os.path.join(BUILD, "bench", "floor"), "")
    rows = [("15 waves", measure(os.path.join(BUILD, "ripples"), waves(15))),
            ("1 wave", measure(os.path.join(BUILD, "ripples"), waves(1))),
            ("15 waves, paused", measure(os.path.join(BUILD, "ripples"), waves(15), pause=True))]
    floor = (floor + measure(os.path.join(BUILD, "bench", "floor"), "")) / 2
    print("%-18s %8s %14s" % ("process", "CPU", "ratio to floor"))
    print("%-18s %7.1f%% %14s" % ("floor", floor * 100, "1.00"))
    for name, cpu in rows:
        print("%-18s %7.1f%% %14.2f" % (name, cpu * 100, cpu / floor))


if __name__ == "__main__":
    main()
