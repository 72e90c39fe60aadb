"""Pictures of the real program for the README: a few wave sets run under a
private Xvfb, grabbed from the window, scaled up 2x without smoothing, one
short looping GIF of the running animation, and the whole of a 1920x1080
screen with the picture full screen on it, shown at half size."""
import math
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import harness  # noqa: E402

CONVERT = "/usr/bin/convert"  # ImageMagick's, whatever else is first on PATH
DOCS = os.path.join(HERE, "..", "docs")


def ring(n=5, radius=60):
    speeds = [2, -2, 4, 1, -1]  # whole periods in the table: no seam at the wrap
    return "%d\n" % n + "".join(
        "25 8 %g %.1f %.1f\n" % (speeds[i % 5], 160 + radius * math.cos(2 * math.pi * i / n),
                                 100 + radius * math.sin(2 * math.pi * i / n)) for i in range(n))


WAVE_SETS = {
    "example": "1 50 5 2 160 100\n",
    "two_sources": "2 40 12 2 100 100 40 12 2 220 100\n",
    "ring_of_five": ring(),
}


def write_png(rgb, path):
    subprocess.run([CONVERT, "-size", "320x200", "-depth", "8", "rgb:-", "-scale", "200%", path],
                   input=rgb, check=True)


def write_gif(frames, interval, path):
    """A looping GIF, at the picture's own size."""
    raw = b"".join(frames)
    delay = str(max(2, round(interval * 100)))  # hundredths of a second
    subprocess.run([CONVERT, "-size", "320x200", "-depth", "8", "-delay", delay, "rgb:-",
                    "-loop", "0", "-layers", "Optimize", path], input=raw, check=True)


def full_screen(binary, answers, path):
    """The root window of a 1920x1080 screen while the program fills it."""
    x = harness.Xvfb("1920x1080x24")
    r = harness.Ripples(binary, answers, x=x, args=[])
    try:
        time.sleep(2.0)
        shot = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=x.env,
                              capture_output=True, check=True, timeout=30).stdout
        subprocess.run([CONVERT, "-size", "1920x1080", "-depth", "8", "rgb:-", "-scale", "50%", path],
                       input=shot, check=True)
        r.end()
    finally:
        r.stop()
        x.stop()


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else harness.BINARY
    os.makedirs(DOCS, exist_ok=True)
    full_screen(binary, WAVE_SETS["two_sources"], os.path.join(DOCS, "full_screen.png"))
    print("wrote full_screen")
    for name, answers in WAVE_SETS.items():
        r = harness.Ripples(binary, answers)
        try:
            r.wait_for_window()
            time.sleep(1.0)
            write_png(r.grab(), os.path.join(DOCS, name + ".png"))
            if name == "two_sources":
                frames, started = [], time.monotonic()
                while time.monotonic() - started < 2.0:
                    frames.append(r.grab())
                    time.sleep(0.06)  # some ten frames a second keeps the file small
                interval = (time.monotonic() - started) / len(frames)
                write_gif(frames, interval, os.path.join(DOCS, name + ".gif"))
            r.end()
        finally:
            r.stop()
        print("wrote", name)


if __name__ == "__main__":
    main()
