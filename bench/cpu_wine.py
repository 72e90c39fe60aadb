"""For information, beside bench/cpu.py's rows: the Windows program under
Wine 8, full screen on a 1920x1080 Xvfb (each picture pixel a 5 x 5 block),
fifteen waves, Wine's GDI renderer: CPU of the program's process, of the
wineserver and of the X server, and frames a second, as the median of
interleaved rounds with their range. Wine's own costs are in it: it says
how the program fares under Wine, not on Windows.
Usage: cpu_wine.py WINDOWS_BUILD_DIR (WINEPREFIX: a prefix set up as
tools/test-windows.sh does)"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import harness  # noqa: E402
import wine  # noqa: E402
from cpu import ANSWERS, WAVES  # noqa: E402
from model import frames_matching  # noqa: E402

ROUNDS = int(os.environ.get("RIPPLES_CPU_ROUNDS", "3"))
SECONDS = float(os.environ.get("RIPPLES_CPU_SECONDS", "10"))


def wineserver_pid(session):
    out = harness.run_command(["pgrep", "-f", "-u", str(os.getuid()), wine.WINESERVER], capture_output=True,
                              text=True).stdout.split()
    mine = [int(p) for p in out if open("/proc/%s/environ" % p, "rb").read().find(
        ("WINEPREFIX=" + wine.PREFIX + "\0").encode()) >= 0]
    return mine[0] if mine else None


def measure(session):
    r = wine.shown_run(session, ANSWERS)
    try:
        r.drawn_grey()
        first = frames_matching(WAVES, r.paused_grey(), r.frame_bound())
        server = wineserver_pid(session)
        points = [r.proc.pid, session.x.proc.pid] + ([server] if server else [])
        resumed = time.monotonic()
        r.press("p")
        before = [harness.cpu_seconds(p) for p in points]
        start = time.monotonic()
        time.sleep(SECONDS)
        used = [harness.cpu_seconds(p) - b for p, b in zip(points, before)]
        paused = time.monotonic()
        wall = paused - start
        r.press("p")
        later = [n for n in frames_matching(WAVES, r.still_grey(), first[0] + int(80 * (SECONDS + 5)))
                 if n > first[0]]
        rate = (later[0] - first[0]) / (paused - resumed) if len(first) == 1 and len(later) == 1 else None
        return [u / wall for u in used] + [0.0] * (3 - len(used)), rate
    finally:
        r.stop()


def main():
    exe = os.path.join(os.path.abspath(sys.argv[1]), "ripples.exe")
    os.environ["RIPPLES_EXE"] = exe
    wine.EXE = exe
    session = wine.Session()
    try:
        got = [measure(session) for _ in range(ROUNDS)]
    finally:
        session.stop()
    for i, name in enumerate(["program", "X server", "wineserver"]):
        values = [g[0][i] * 100 for g in got]
        print("wine  k=5  ripples.exe  %-10s %5.1f%%  (%.1f-%.1f)" % (name, statistics.median(values), min(values),
                                                                     max(values)))
    rates = [g[1] for g in got if g[1] is not None]
    if rates:
        print("wine  k=5  ripples.exe  frames/s   %5.1f   (%.1f-%.1f)" % (statistics.median(rates), min(rates),
                                                                       max(rates)))


if __name__ == "__main__":
    main()
