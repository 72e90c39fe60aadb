"""Random files through Allegro's configuration reader alone, each under a
time limit, as Allegro reads them by default (UTF-8) and as the program
has it read them (single bytes), and through the program itself as its
~/.allegrorc: nothing the program reads may spin.

    python3 tools/config_fuzz.py BINARY [FILES] [SEED]

Prints how many files of each kind there were, how many the reader spun
on in UTF-8 and in single bytes, and how many the program spun on; fails
on a file that spun as the program reads it."""
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SECONDS = 3  # the reader takes milliseconds on a sound file of 1 MB


def random_bytes(rng):
    return bytes(rng.randrange(256) for _ in range(rng.choice([6, 64, 4096, 65536])))


def config_shaped(rng):
    """Sections, entries and comments of any code point: valid UTF-8."""
    parts = []
    for _ in range(rng.randint(1, 300)):
        if rng.random() < 0.5:
            parts.append("".join(chr(rng.choice([rng.randint(1, 0x7f), rng.randint(0x80, 0x7ff),
                                                 rng.randint(0x800, 0xd7ff), rng.randint(0xe000, 0x10ffff)]))
                                 for _ in range(rng.randint(1, 20))))
        else:
            parts.append(rng.choice(["[", "]", "=", "#", " ", "\t", "\n", "\r", "gfx_card", "language", ";"]))
    return "".join(parts).encode()


def changed_bytes(rng):
    """A sound configuration with a few bytes set at random."""
    b = bytearray(b"[graphics]\ngfx_card = XWIN\n[system]\nlanguage = en\n" * rng.randint(1, 50))
    for _ in range(rng.randint(1, 8)):
        b[rng.randrange(len(b))] = rng.randrange(256)
    return bytes(b)


def six_byte_forms(rng):
    """Text with the obsolete five- and six-byte forms and stray lead bytes."""
    b = bytearray(b"[graphics]\ngfx_card = XWIN\n")
    for _ in range(rng.randint(1, 20)):
        lead = rng.choice([0xf8, 0xf9, 0xfb, 0xfc, 0xfd, 0xfe, 0xff, 0xc0, 0xf5])
        b += bytes([lead] + [rng.randrange(0x80, 0xc0) for _ in range(rng.randint(0, 7))]) + b"\n"
    return bytes(b)


KINDS = [random_bytes, config_shaped, changed_bytes, six_byte_forms]


def main():
    binary = os.path.abspath(sys.argv[1])
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    work = tempfile.TemporaryDirectory()
    reader = os.path.join(work.name, "config_reader")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "allegro"], capture_output=True, text=True,
                           check=True).stdout.split()
    subprocess.run(["c++", "-O2", os.path.join(os.path.dirname(__file__), "config_reader.cpp"), "-o", reader]
                   + flags, check=True)
    cases = [(i, KINDS[i % len(KINDS)](rng)) for i in range(files)]

    def spins(args, **kw):
        try:
            subprocess.run(args, capture_output=True, timeout=SECONDS, **kw)
            return False
        except subprocess.TimeoutExpired:
            return True

    def judge(case):
        i, data = case
        home = os.path.join(work.name, str(i))
        os.mkdir(home)
        path = os.path.join(home, ".allegrorc")
        with open(path, "wb") as f:
            f.write(data)
        # No display: the program ends at allegro_init, once Allegro has
        # read its configuration.
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env["HOME"] = home
        return (i % len(KINDS), spins([reader, path]), spins([reader, "--bytes", path]),
                spins([binary], input=b"", env=env))

    results = list(ThreadPoolExecutor(6).map(judge, cases))
    for k, kind in enumerate(KINDS):
        mine = [r for r in results if r[0] == k]
        print("%-15s %4d files, spun: %4d in UTF-8, %d in single bytes, %d in the program"
              % (kind.__name__, len(mine), sum(r[1] for r in mine), sum(r[2] for r in mine),
                 sum(r[3] for r in mine)))
    missed = sum(r[2] or r[3] for r in results)
    work.cleanup()
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
