"""Pictures of a failed picture check: the expected picture, the actual one
and their difference (unchanged pixels dimmed, changed ones red), written
as PNG files beside the test's log, so that a failure shows what was seen."""
import itertools
import os
import re
import struct
import tempfile
import zlib

from model import advance, frames_matching, offsets_after, picture

_written = itertools.count(1)


def folder():
    """The build directory's failed-pictures/ where the test runs from a
    build (CTest's log is in the same tree), else a temporary folder."""
    build = os.environ.get("RIPPLES_BUILD_DIR")
    if build:
        path = os.path.join(os.path.abspath(build), "failed-pictures")
        os.makedirs(path, exist_ok=True)
        return path
    return tempfile.mkdtemp(prefix="ripples-failed-pictures-")


def png(width, height, rgb):
    """An 8-bit RGB PNG of rows of RGB bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def greys_rgb(greys):
    """320 x 200 greys, column by column as the program draws, as rows of RGB."""
    return bytes(greys[rx * 200 + ry] for ry in range(200) for rx in range(320) for _ in range(3))


def difference_rgb(got, want):
    """The actual picture at a third of its brightness, each changed pixel red."""
    out = bytearray()
    for ry in range(200):
        for rx in range(320):
            p = rx * 200 + ry
            out += b"\xff\0\0" if got[p] != want[p] else bytes([got[p] // 3] * 3)
    return bytes(out)


def write(what, got, want):
    """The three pictures of two 64,000-grey pictures; returns the words
    that name them, for the failure's message."""
    slug = re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-")[:60] or "picture"
    stem = os.path.join(folder(), "%s-%d-%d" % (slug, os.getpid(), next(_written)))
    names = []
    for kind, rgb in (("expected", greys_rgb(want)), ("actual", greys_rgb(got)), ("difference", difference_rgb(got, want))):
        name = "%s-%s.png" % (stem, kind)
        with open(name, "wb") as f:
            f.write(png(320, 200, rgb))
        names.append(name)
    return "expected %s, actual %s, difference %s" % tuple(names)


def nearest_frame(waves, shown, max_frames, probes=997):
    """The frame up to max_frames most like what is shown, on probe pixels."""
    probe = [(p * 7919) % 64000 for p in range(probes)]
    want = [shown[p] for p in probe]
    best, best_alike, seen = 0, -1, set()
    offsets = [0] * len(waves)
    for n in range(max_frames + 1):
        if tuple(offsets) not in seen:
            seen.add(tuple(offsets))
            alike = sum(a == b for a, b in zip(picture(waves, offsets, probe), want))
            if alike > best_alike:
                best, best_alike = n, alike
        offsets = advance(offsets, waves)
    return best


def a_frame(waves, shown, max_frames, what):
    """The frames up to max_frames that `shown` is; where it is none, the
    nearest one, what was shown and their difference are written and
    named in the failure."""
    found = frames_matching(waves, shown, max_frames)
    if found:
        return found
    n = nearest_frame(waves, shown, max_frames)
    want = picture(waves, offsets_after(waves, n))
    differ = sum(a != b for a, b in zip(shown, want))
    raise AssertionError("%s: %d pixels differ from the nearest frame, %d (%s)"
                         % (what, differ, n, write(what, shown, want)))
