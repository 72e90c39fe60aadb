"""An independent model of the picture ripples draws: the wave synthesis and
the frame arithmetic written out again from their definitions."""
import math

from f32 import f32, trunc_int

SAMPLES = 4320
MOVING_WAVES = 10  # slots whose phase offsets move; the rest stand still


class Wave:
    def __init__(self, amp, num, speed, cx, cy):
        self.amp, self.num, self.cx, self.cy = f32(amp), f32(num), f32(cx), f32(cy)
        self.speed = f32(speed) if f32(speed) != 0 else 1.0
        s, f = self.speed, self.num
        with_period = f != 0 and math.isfinite(f32((540.0 / f) * (s / 2.0)))
        if with_period:
            period = f32((540.0 / f) * (s / 2.0))
            self.wrap = f32(f32(SAMPLES / period) * period)
            k = f32((f32(f * f32(2.0 / s)) * 0.017453292222222222) / 1.5)
            self.samples = [f32(math.sin(i * k) * self.amp) for i in range(SAMPLES)]
        else:  # a wave without a period is drawn silent
            self.wrap = float(SAMPLES)
            self.samples = [0.0] * SAMPLES
        self.dist = []
        for px in range(320):
            for py in range(200):
                dx = px - self.cx
                dy = py - self.cy
                self.dist.append(f32(math.sqrt(f32(dx * dx + dy * dy))))

    def answers(self):
        return "%r %r %r %r %r\n" % (self.amp, self.num, self.speed, self.cx, self.cy)


def advance(offsets, waves, moving=MOVING_WAVES):
    """One frame's phase advance: the first ten slots move."""
    out = list(offsets)
    for i, w in enumerate(waves[:moving]):
        v = trunc_int(out[i] - w.speed)
        if v >= w.wrap:
            v = trunc_int(v - w.wrap)
        if v < 0:
            v = trunc_int(w.wrap)
        out[i] = v
    return out


def fold(c, w):
    if 3 * w < c:
        c = trunc_int(c - 3 * w)
    if 2 * w < c:
        c = trunc_int(c - 2 * w)
    if c > w:
        c = trunc_int(c - w)
    return c


def pixel(waves, offsets, p):
    """The colour entry of pixel p (column * 200 + row)."""
    ht = 0
    for w, off in zip(waves, offsets):
        c = fold(trunc_int(off + w.dist[p]), w.wrap)
        sample = w.samples[c] if 0 <= c < SAMPLES else w.samples[0]
        ht = trunc_int(ht + sample)
    return (ht + 128) & 0xFF


def shown_grey(entry):
    """The 8-bit grey that palette entry shows: levels i / 4, entry 255 black."""
    level = entry // 4 if entry < 255 else 0
    return (level << 2) | (level >> 4)


def picture(waves, offsets, pixels=range(64000)):
    return [shown_grey(pixel(waves, offsets, p)) for p in pixels]


def offsets_after(waves, n):
    offsets = [0] * len(waves)
    for _ in range(n):
        offsets = advance(offsets, waves)
    return offsets


def frames_matching(waves, shown, max_frames, probes=97, moving=MOVING_WAVES):
    """Every frame number n up to max_frames whose picture equals what is
    shown: offsets after n phase advances. Probe pixels sift the candidates
    cheaply, then the whole picture decides."""
    probe = [(p * 7919) % 64000 for p in range(probes)]
    want = [shown[p] for p in probe]
    found = []
    matches = {}  # by offsets: still or slow waves repeat a frame many times
    offsets = [0] * len(waves)
    for n in range(max_frames + 1):
        key = tuple(offsets)
        if key not in matches:
            matches[key] = picture(waves, offsets, probe) == want and picture(waves, offsets) == shown
        if matches[key]:
            found.append(n)
        offsets = advance(offsets, waves, moving)
    return found


# Every grey the ramp shows.
RAMP_GREYS = frozenset(shown_grey(entry) for entry in range(256))
