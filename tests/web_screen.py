"""The page's picture as the screen shows it: a screenshot in device pixels
judged against the model, block by block. Shared by the Chromium and the
Firefox suites."""
from model import offsets_after, picture


def picture_factors(w, h, tall):
    """The whole factors of the picture in a room of w x h device pixels, as
    the desktop program chooses them: square, the largest k that fits; 4:3,
    the tallest ky with kx the nearest to ky / 1.2 (a half up) that fits."""
    most_x, most_y = w // 320, h // 200
    if not tall:
        return min(most_x, most_y), min(most_x, most_y)
    for ky in range(most_y, 1, -1):
        kx = (10 * ky + 6) // 12
        if kx <= most_x:
            return kx, ky
    return 1, 1


def judge(shot, rect, waves, n, room):
    """The screenshot (width, height, RGB) against frame n of the waves,
    drawn at the device-pixel rectangle (x, y, w, h): every device pixel
    inside it the grey of the picture pixel whose whole block holds it, a
    ring of background around it inside its room (x, y, w, h). Returns a
    list of faults, empty if none."""
    width, height, rgb = shot
    x0, y0, w, h = rect
    if w % 320 or h % 200:
        return ["the picture is %d x %d device pixels, not whole blocks of 320 x 200" % (w, h)]
    kx, ky = w // 320, h // 200
    greys = picture(waves, offsets_after(waves, n))  # column by column
    faults = []
    for row in range(200):
        want = bytes(g for col in range(320) for g in [greys[col * 200 + row]] * (3 * kx))
        for y in range(y0 + row * ky, y0 + (row + 1) * ky):
            at = (y * width + x0) * 3
            got = rgb[at:at + 3 * w]
            if got != want:
                wrong = sum(1 for i in range(0, 3 * w, 3) if got[i:i + 3] != want[i:i + 3])
                faults.append("device row %d (picture row %d): %d of %d pixels wrong" % (y, row, wrong, w))
                if len(faults) > 5:
                    return faults
    ring = [(x, y) for x in (x0 - 1, x0 + w) for y in range(y0, y0 + h)] + \
           [(x, y) for y in (y0 - 1, y0 + h) for x in range(x0, x0 + w)]
    rx, ry, rw, rh = room
    around = {rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] for x, y in ring
              if max(0, rx) <= x < min(width, rx + rw) and max(0, ry) <= y < min(height, ry + rh)}
    if around - {b"\0\0\0"}:
        faults.append("the picture spills beyond its blocks: %r around it" % sorted(around)[:4])
    return faults


def device_rect(css_rect, ratio):
    """A CSS-pixel rectangle [left, top, width, height] in device pixels,
    and whether its edges fall on whole device pixels."""
    edges = [css_rect[0] * ratio, css_rect[1] * ratio, (css_rect[0] + css_rect[2]) * ratio,
             (css_rect[1] + css_rect[3]) * ratio]
    whole = all(abs(e - round(e)) < 0.01 for e in edges)
    x0, y0, x1, y1 = (round(e) for e in edges)
    return (x0, y0, x1 - x0, y1 - y0), whole
