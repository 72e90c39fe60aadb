"""The application icons, from one of the program's own frames: a wave
centred on the screen is run under a private Xvfb, its window grabbed, the
middle 200x200 square cut out and scaled down to each icon size, into
data/icons/<size>/ripples.png.

    python3 tools/icon.py build/ripples      (or: make icon)
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import harness  # noqa: E402

CONVERT = "/usr/bin/convert"  # ImageMagick's, whatever else is first on PATH
ICONS = os.path.join(HERE, "..", "data", "icons")
SIZES = (32, 48, 64, 128)  # the sizes the install rules list
# Rings 45 pixels apart, wide enough to stay apart at 32x32.
ANSWERS = "1 60 12 2 160 100\n"


def write_icons(rgb):
    for size in SIZES:
        out = os.path.join(ICONS, str(size))
        os.makedirs(out, exist_ok=True)
        # -strip: no time stamps in the file, so a new run changes it only
        # when the picture changes.
        subprocess.run([CONVERT, "-size", "320x200", "-depth", "8", "rgb:-", "-gravity", "center",
                        "-crop", "200x200+0+0", "+repage", "-resize", "%dx%d" % (size, size),
                        "-strip", os.path.join(out, "ripples.png")], input=rgb, check=True)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else harness.BINARY
    r = harness.Ripples(binary, ANSWERS)
    try:
        r.wait_for_window()
        time.sleep(1.0)  # past the first frames
        write_icons(r.grab())
        r.end()
    finally:
        r.stop()


if __name__ == "__main__":
    main()
