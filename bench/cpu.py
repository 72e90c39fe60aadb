"""Whole-process CPU while animating, side by side on private Xvfb servers,
against two bare-X references on the same 70 Hz grid (bench/bare_x.cpp):
the static-frame floor (bench/floor.cpp: a prepared frame put with MIT-SHM,
nothing computed, the least any animation can cost) and xlimit (the frame
turned through the grey look-up into the shared image anew each tick).

Six presentations, each beside the references at its own scale:
- 1:1 default and 1:1 window: ripples --scale 1 on 1024x768, with
  Allegro's default driver and with the plain window (gfx_card = XWIN);
- k=4 window: ripples --window on 1920x1080 (1280x800);
- k=5: ripples --fullscreen --scale 5 on 1920x1080;
- k=10: ripples --fullscreen --scale 10 on 3840x2160;
- k=21: ripples --fullscreen on 7680x4320 (8K; 6720x4200).
Each scaled presentation runs ripples twice: as it starts on this Xvfb
(the X server scales the 320x200 pages, RENDER) and as "fallback", its
own widening of every screen pixel (RIPPLES_CPU_SCALING=1), the path of a
server without RENDER.
A ripples that has no --scale leaves the scaled rows out, and says so.
RIPPLES_CPU_SCREENS=k=5,k=10 (say) runs only the presentations named.
RIPPLES_CPU_BASELINE=path/to/another/ripples adds that binary to every
presentation as "baseline" (say, the program before a change), to compare
builds within the same rounds; NAME=PATH,NAME=PATH,... adds several, each
under its name.

CPU is the time on a processor over wall time, from the scheduler's counts
in /proc, for the program (all its threads) and for the X server it draws
on, apart and together. The machine may be shared, so its load wanders:
the programs take turns within each round, each ratio is taken within a
round, and each figure is the median over the rounds, with the lowest and
highest of the rounds beside it; the load averages are printed before and
after. Frames a second: from the frame numbers of the paused picture
before and after the measured time, found by the model."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.append(os.path.join(HERE, "..", "tests"))
import harness  # noqa: E402
from model import Wave, frames_matching  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
ROUNDS = int(os.environ.get("RIPPLES_CPU_ROUNDS", "3"))
SECONDS = float(os.environ.get("RIPPLES_CPU_SECONDS", "10"))


def baselines(setting):
    """(name, binary) of each build to compare with, from NAME=PATH or PATH
    entries separated by commas."""
    out = []
    for entry in filter(None, (setting or "").split(",")):
        name, _, path = entry.rpartition("=")
        out.append((name or "baseline", path))
    return out


BASELINES = baselines(os.environ.get("RIPPLES_CPU_BASELINE"))
SETTLE = 1.0  # after the window appears, before measuring

# Frequencies that share no short period, so that a paused picture tells
# which frame it is among the first thousands.
WAVES = [Wave(50, 3 + 0.37 * i, 2 + i % 3, (37 * i) % 320, (53 * i) % 200) for i in range(15)]
ANSWERS = "%d\n" % len(WAVES) + "".join(w.answers() for w in WAVES)
DRIVERS = {"default": None, "window": "[graphics]\ngfx_card = XWIN\n"}

# (presentation, screen, scale, driver, the program's arguments past its
# name, or None for the 1:1 display)
PRESENTATIONS = [
    ("1:1", (1024, 768), 1, "default", None),
    ("1:1 win", (1024, 768), 1, "window", None),
    ("k=4 win", (1920, 1080), 4, None, ["--window"]),
    ("k=5", (1920, 1080), 5, None, ["--fullscreen", "--scale", "5"]),
    ("k=10", (3840, 2160), 10, None, ["--fullscreen", "--scale", "10"]),
    ("k=21", (7680, 4320), 21, None, ["--fullscreen"]),
]
CHOSEN = os.environ.get("RIPPLES_CPU_SCREENS", ",".join(s[0] for s in PRESENTATIONS)).split(",")


class Run:
    """One program to measure: its command line, what it is fed, where its
    picture lies and whether its frames are counted."""

    def __init__(self, name, driver, screen, scale, argv, answers="", counted=False, window=None, env=None):
        self.name, self.driver, self.scale = name, driver, scale
        self.env = env or {}
        self.screen, self.size = screen  # its label, and its width and height
        self.argv, self.answers = argv, answers
        # The window the program shows: a 320k x 200k one, or the whole
        # screen.
        self.window = window or (320 * scale, 200 * scale)
        self.counted = counted

    def key(self):
        return (self.name, self.screen)


def has_scale(ripples):
    return "--scale" in subprocess.run([ripples, "--help"], capture_output=True, text=True).stdout


def one_to_one(binary):
    """The command line of a program's 320x200 display: its default before
    it had --scale."""
    return [binary, "--scale", "1"] if has_scale(binary) else [binary]


def program_run(name, binary, presentation):
    """The run of ripples (or of the baseline) in one presentation, or None
    where that binary has no --scale."""
    label, size, k, driver, args = presentation
    if args is None:
        return Run(name, driver, (label, size), k, one_to_one(binary), ANSWERS, counted=True)
    if not has_scale(binary):
        return None
    full = "--fullscreen" in args
    return Run(name, driver, (label, size), k, [binary] + args, ANSWERS, counted=True,
               window=size if full else None)


def runs():
    """Every run of a round, and why any are left out. The references are
    run once for each screen and scale, and serve every presentation there."""
    ripples = os.path.join(BUILD, "ripples")
    out, notes, references = [], [], {}
    for presentation in [p for p in PRESENTATIONS if p[0] in CHOSEN]:
        label, size, k = presentation[:3]
        run = program_run("ripples", ripples, presentation)
        if run is None:
            notes.append("%s: program has no --scale, its rows are left out" % label)
            continue
        if (size, k) not in references:
            references[(size, k)] = label
            for name in ("floor", "xlimit"):
                out.append(Run(name, None, (label, size), k, [os.path.join(BUILD, "bench", name), str(k)]))
        run.references = references[(size, k)]
        out.append(run)
        if k > 1:
            fallback = program_run("fallback", ripples, presentation)
            fallback.env = {"RIPPLES_CPU_SCALING": "1"}
            fallback.references = run.references
            out.append(fallback)
        for name, binary in BASELINES:
            base = program_run(name, binary, presentation)
            if base is None:
                notes.append("%s: %s has no --scale, its row is left out" % (label, name))
            else:
                base.references = run.references
                out.append(base)
    return out, notes


class Shown:
    """A program running on X server x, its picture read back from its window."""

    def __init__(self, run, x):
        self.run, self.x = run, x
        self.home = tempfile.TemporaryDirectory()
        config = DRIVERS.get(run.driver)
        if config is not None:
            with open(os.path.join(self.home.name, ".allegrorc"), "w") as f:
                f.write(config)
        self.proc = subprocess.Popen(harness.EMULATOR + run.argv, stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     env=dict(x.env, HOME=self.home.name, **run.env), cwd=self.home.name)
        self.proc.stdin.write(run.answers.encode())
        self.proc.stdin.close()
        self.started = time.monotonic()
        try:
            self.window = harness.wait_until(self.viewable, 30, "%s showed no window" % run.name, every=0.05)
        except AssertionError:
            self.stop_process()
            raise
        # Without a window manager the keyboard follows the pointer.
        x.run("xdotool", "mousemove", "--window", self.window, "10", "10")

    def viewable(self):
        if self.proc.poll() is not None:
            raise AssertionError("%s ended before its window appeared" % self.run.name)
        size = "%dx%d" % self.run.window
        tree = self.x.run("xwininfo", "-root", "-tree").stdout
        for line in tree.splitlines():
            fields = line.split()
            if fields and fields[0].startswith("0x") and (" %s+" % size) in line:
                if "IsViewable" in self.x.run("xwininfo", "-id", fields[0]).stdout:
                    return fields[0]
        return None

    def grey(self):
        """The picture as 64,000 grey levels, column by column, one sample
        of each block, from the middle of the window."""
        k = self.run.scale
        w, h = self.run.window
        crop = "%dx%d+%d+%d" % (320 * k, 200 * k, (w - 320 * k) // 2, (h - 200 * k) // 2)
        shot = subprocess.run(["import", "-window", self.window, "-crop", crop, "-depth", "8", "rgb:-"],
                              env=self.x.env, capture_output=True, check=True, timeout=60).stdout
        assert len(shot) == 320 * k * 200 * k * 3, len(shot)
        return [shot[((ry * k) * 320 * k + rx * k) * 3] for rx in range(320) for ry in range(200)]

    def paused_grey(self):
        """P, then the picture once two grabs in a row are the same."""
        harness.press(self.x, "p")
        last = [self.grey()]

        def same():
            now = self.grey()
            same, last[0] = now == last[0], now
            return same
        harness.wait_until(same, 30, "the picture never stood still", every=0)
        return last[0]

    def frame_bound(self):
        return int((time.monotonic() - self.started) * harness.MOST_FRAMES_PER_SECOND) + 10

    def stop(self):
        deadline = time.monotonic() + 10
        while self.proc.poll() is None and time.monotonic() < deadline:
            harness.press(self.x, "Escape")
        self.stop_process()

    def stop_process(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.home.cleanup()


def cpu_seconds(pid):
    """The time a process's threads have run so far, to the nanosecond, from
    the scheduler's counts (the clock ticks of /proc's user and system time
    are a tenth of the limit program's CPU over 10 s)."""
    if not os.path.exists("/proc/self/schedstat"):  # a kernel without them
        return harness.cpu_seconds(pid)
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
            total += int(f.read().split()[0])
    return total / 1e9


def frame_number(shown, bound):
    found = frames_matching(WAVES, shown, bound)
    return found[0] if len(found) == 1 else None


def measure(run):
    """(program CPU, X server CPU, frames shown a second or None) of one run."""
    x = harness.Xvfb(size="%dx%dx24" % run.size)
    try:
        shown = Shown(run, x)
        try:
            time.sleep(SETTLE)
            if run.counted:  # paused pictures before and after tell how many frames were shown
                first, first_bound = shown.paused_grey(), shown.frame_bound()
                resumed = time.monotonic()
                harness.press(x, "p")
            t0 = time.monotonic()
            c0, s0 = cpu_seconds(shown.proc.pid), cpu_seconds(x.proc.pid)
            time.sleep(SECONDS)
            c1, s1 = cpu_seconds(shown.proc.pid), cpu_seconds(x.proc.pid)
            t1 = time.monotonic()
            if run.counted:
                last, last_bound = shown.paused_grey(), shown.frame_bound()
        finally:
            shown.stop()
    finally:
        x.stop()
    rate = None
    if run.counted:  # the model's work once the programs have stopped, off the clock
        n0, n1 = frame_number(first, first_bound), frame_number(last, last_bound)
        if n0 is not None and n1 is not None:
            rate = (n1 - n0) / (t1 - resumed)  # from one key-down to the other
    return (c1 - c0) / (t1 - t0), (s1 - s0) / (t1 - t0), rate


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def spread(values):
    """The median of a round's figures and the lowest and highest beside
    it, as "1.23 (1.10-1.40)"."""
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return "%.2f (%.2f-%.2f)" % (statistics.median(values), min(values), max(values))


def report(all_runs, results):
    def column(key, f):
        """f of each round's figures of one program, round by round."""
        return [f(*got) for got in results[key]]

    parts = {"program": lambda p, x, r: p, "X server": lambda p, x, r: x, "both": lambda p, x, r: p + x}

    def ratios(key, to, f):
        """Each round's ratio: the programs of one round ran side by side,
        under the same load."""
        return [a / b for a, b in zip(column(key, f), column(to, f))]

    print("\nmedian (lowest-highest) of %d interleaved rounds of %g s, %d waves, %s, %d processors"
          % (ROUNDS, SECONDS, len(WAVES), cpu_model(), os.cpu_count()))
    print("CPU in % of a core; ratios to the static-frame floor and to xlimit of the same screen and scale")
    print("%-8s %-9s %8s %8s %8s | %-18s %-18s %-18s | %-18s | %8s"
          % ("", "", "program", "X server", "both", "program/floor", "X server/floor", "both/floor",
             "both/xlimit", "frames/s"))
    for run in all_runs:
        key = run.key()
        line = "%-8s %-9s %7.2f%% %7.2f%% %7.2f%% |" % (
            (run.screen, run.name) + tuple(100 * median(column(key, parts[p])) for p in parts))
        if run.name not in ("floor", "xlimit"):
            floor, limit = ("floor", run.references), ("xlimit", run.references)
            line += " %-18s %-18s %-18s | %-18s | %8s" % (
                spread(ratios(key, floor, parts["program"])), spread(ratios(key, floor, parts["X server"])),
                spread(ratios(key, floor, parts["both"])), spread(ratios(key, limit, parts["both"])),
                "%.1f" % median(column(key, lambda p, x, r: r)) if median(column(key, lambda p, x, r: r))
                else "-")
        print(line)
    for name in [name for name, _ in BASELINES] + ["fallback"]:
        print("\nripples against %s, program + X server, same rounds:" % name)
        for run in all_runs:
            if run.name == "ripples" and (name, run.screen) in results:
                print("%-8s %s" % (run.screen, spread(ratios(run.key(), (name, run.screen), parts["both"]))))


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    all_runs, notes = runs()
    for note in notes:
        print(note, flush=True)
    print("load averages before: %s" % load(), flush=True)
    results = {run.key(): [] for run in all_runs}
    for n in range(ROUNDS):
        turn = all_runs[n % len(all_runs):] + all_runs[:n % len(all_runs)]  # a different program starts each round
        for run in turn:
            got = measure(run)
            results[run.key()].append(got)
            print("round %d  %-8s %-9s program %6.2f%%  X server %6.2f%%%s"
                  % (n + 1, run.screen, run.name, got[0] * 100, got[1] * 100,
                     "  %.1f frames/s" % got[2] if got[2] is not None else ""), flush=True)
    print("load averages after: %s" % load())
    report(all_runs, results)
    for note in notes:
        print(note)


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown processor"


if __name__ == "__main__":
    main()
