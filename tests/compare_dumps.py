"""Compares two files written by dump_tables, record by record, byte for
byte. Usage: compare_dumps.py NAME REFERENCE OTHER

One difference is allowed, and counted in the report: a float or double that
is not a number in both files may differ in its sign bit. Processors choose
the sign of a NaN they make (0 x inf gives -NaN on x86, +NaN on ARM); the
program never shows a NaN's sign, as trunc_int turns every NaN into 0.

The double records (the sines of the sample formula and their products
before the rounding to float) are compared like the rest: the sine is the
program's own, correctly rounded, so they match to the bit everywhere."""
import array
import struct
import sys

HEAD = struct.Struct("=32sc3xI")
SIZES = {b"f": 4, b"i": 4, b"h": 2, b"d": 8}
# For floats and doubles: the array code of their bits, the sign bit, and
# the masks of the exponent and the fraction.
BITS = {
    b"f": ("I", 0x80000000, 0x7F800000, 0x007FFFFF),
    b"d": ("Q", 0x8000000000000000, 0x7FF0000000000000, 0x000FFFFFFFFFFFFF),
}


def records(path):
    with open(path, "rb") as f:
        data = f.read()
    at = 0
    while at < len(data):
        label, kind, count = HEAD.unpack_from(data, at)
        at += HEAD.size
        end = at + count * SIZES[kind]
        yield label.rstrip(b"\0").decode(), kind, data[at:end]
        at = end


def differences(kind, a, b):
    """Elements that differ, and of those the NaNs that differ only in sign."""
    if kind not in BITS:
        code = "i" if kind == b"i" else "h"
        xs, ys = array.array(code, a), array.array(code, b)
        return sum(1 for x, y in zip(xs, ys) if x != y), 0
    code, sign, exponent, fraction = BITS[kind]
    xs, ys = array.array(code, a), array.array(code, b)
    differ = nan_sign = 0
    for x, y in zip(xs, ys):
        if x != y:
            if x ^ y == sign and x & exponent == exponent and x & fraction:
                nan_sign += 1
            else:
                differ += 1
    return differ, nan_sign


def compare(name, reference, other):
    mine, theirs = list(records(reference)), list(records(other))
    if [(l, k, len(d)) for l, k, d in mine] != [(l, k, len(d)) for l, k, d in theirs]:
        print("%s: the dumps hold different records" % name)
        return False
    bad = []
    nan_where = []
    nan_signs = 0
    for (label, kind, a), (_, _, b) in zip(mine, theirs):
        if a == b:
            continue
        differ, nan_sign = differences(kind, a, b)
        nan_signs += nan_sign
        if nan_sign:
            nan_where.append(label)
        if differ:
            bad.append("%s (%d)" % (label, differ))
    values = sum(len(d) // SIZES[k] for _, k, d in mine)
    doubles = sum(len(d) // 8 for _, k, d in mine if k == b"d")
    print("%s: %d values compared (%d of them doubles of the sample formula), %d records differ%s; "
          "%d NaNs differ only in their sign (allowed)%s"
          % (name, values, doubles, len(bad), (": " + ", ".join(bad[:12])) if bad else "", nan_signs,
             (" in " + ", ".join(nan_where[:12])) if nan_where else ""))
    return not bad


if __name__ == "__main__":
    sys.exit(0 if compare(*sys.argv[1:4]) else 1)
