"""The README's picture of the Windows program running under Wine: ripples.exe
in a window inside a Wine virtual desktop (which draws the window's frame as
Windows does), on a private Xvfb, paused.
Usage: windows_screenshot.py RIPPLES_EXE (WINEPREFIX names the prefix)"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import harness  # noqa: E402
import wine  # noqa: E402

ANSWERS = "2 40 10 2 100 100 40 10 2 220 100\n"
DESKTOP = (800, 520)


def main():
    exe = os.path.abspath(sys.argv[1])
    x = harness.Xvfb("%dx%dx24" % DESKTOP)
    env = dict(x.env, WINEPREFIX=wine.PREFIX, WINEDEBUG="-all")
    proc = subprocess.Popen([wine.WINE64, "explorer", "/desktop=ripples,%dx%d" % DESKTOP, exe, "--window", "--scale",
                             "2"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env)
    try:
        proc.stdin.write(ANSWERS.encode())
        proc.stdin.close()
        time.sleep(6)
        harness.press(x, "p")
        time.sleep(1)
        harness.run_command(["import", "-window", "root", os.path.join(HERE, "..", "docs", "windows.png")],
                            env=x.env, check=True)
    finally:
        proc.kill()
        proc.wait()
        harness.run_command([wine.WINESERVER, "-k"], env=env)
        x.stop()


if __name__ == "__main__":
    main()
