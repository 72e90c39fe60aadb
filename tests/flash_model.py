"""The flash rule again, from the model's own frames: each pixel's relative
luminance through the first two seconds of the running picture, its
turning points found by coming back a tenth from an extreme, and the
changes between them counted where they span a tenth with the darker end
below 0.80; seven in one second make a flashing pixel."""
from model import advance, pixel, shown_grey

FRAMES = 140  # two seconds of ticks
SECOND = 70
FLASHING = 7


def luminance(grey):
    c = grey / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


LUMINANCE = [luminance(shown_grey(entry)) for entry in range(256)]


def series(waves, pixels):
    """Per pixel, its luminance in the frames shown from the first on: the
    first is one phase advance after the start."""
    out = {p: [] for p in pixels}
    offsets = [0] * len(waves)
    for _ in range(FRAMES):
        offsets = advance(offsets, waves)
        for p in pixels:
            out[p].append(LUMINANCE[pixel(waves, offsets, p)])
    return out


def counted_frames(lum):
    """The frames at which a change counts. Between turning points the
    series runs one way; a turn is the first frame a tenth back from the
    extreme reached."""
    frames = []
    lo = hi = lum[0]
    turn_from = None  # the luminance the current change started from
    extreme = None
    rising = None
    done = False
    for t, v in enumerate(lum):
        if rising is None:
            lo, hi = min(lo, v), max(hi, v)
            if hi - lo < 0.1:
                continue
            rising = v == hi
            turn_from, extreme = (lo, hi) if rising else (hi, lo)
        elif (v > extreme) if rising else (v < extreme):
            extreme = v
        elif abs(extreme - v) >= 0.1:
            turn_from, extreme, rising, done = extreme, v, not rising, False
        if not done and abs(extreme - turn_from) >= 0.1 and min(extreme, turn_from) < 0.80:
            frames.append(t)
            done = True
    return frames


def most_in_a_second(frames):
    best = 0
    for i, t in enumerate(frames):
        best = max(best, sum(1 for u in frames[i:] if u < t + SECOND))
    return best
