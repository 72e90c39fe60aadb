"""The Windows icon, ripples.ico, from the Linux icons (data/icons/<size>/
ripples.png, made by tools/icon.py): the same pictures, each as the 32-bit
bitmap every Windows reads in an icon file.

    python3 tools/ico.py OUT.ico ICONS_DIR
"""
import os
import struct
import sys
import zlib

SIZES = (32, 48, 64, 128)  # those tools/icon.py writes
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    at = len(PNG_SIGNATURE)
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def grey_rows(data):
    """The rows of grey levels of an 8-bit greyscale, non-interlaced PNG
    (what ImageMagick writes for tools/icon.py's grey frames)."""
    assert data.startswith(PNG_SIGNATURE), "not a PNG"
    found = list(chunks(data))
    w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", found[0][1])
    assert (depth, colour, interlace) == (8, 0, 0), "not an 8-bit grey PNG"
    raw = zlib.decompress(b"".join(body for kind, body in found if kind == b"IDAT"))
    rows, above = [], bytes(w)
    for y in range(h):
        kind, line = raw[y * (w + 1)], bytearray(raw[y * (w + 1) + 1:(y + 1) * (w + 1)])
        for x in range(w):
            left = line[x - 1] if x else 0
            up_left = above[x - 1] if x else 0
            line[x] = (line[x] + (0, left, above[x], (left + above[x]) // 2, paeth(left, above[x], up_left))[kind]) % 256
        rows.append(bytes(line))
        above = line
    return w, h, rows


def icon_image(w, h, rows):
    """BITMAPINFOHEADER (twice the height: the colours, then the mask),
    the pixels as opaque BGRA from the bottom row up, and an all-clear
    AND mask (rows padded to 32 bits)."""
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(b for g in row for b in (g, g, g, 255)) for row in reversed(rows))
    mask = bytes(((w + 31) // 32) * 4 * h)
    return header + pixels + mask


def ico(images):
    """ICONDIR, an ICONDIRENTRY for each image, then the images."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries = b""
    for w, h, data in images:
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return head + entries + b"".join(data for _, _, data in images)


def main():
    out, icons = sys.argv[1:3]
    images = []
    for size in SIZES:
        with open(os.path.join(icons, str(size), "ripples.png"), "rb") as f:
            w, h, rows = grey_rows(f.read())
        images.append((w, h, icon_image(w, h, rows)))
    with open(out, "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
