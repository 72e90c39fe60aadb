"""Compares two files written by dump_tables, record by record, byte for
byte. Usage: compare_dumps.py NAME REFERENCE OTHER

One difference is allowed, and counted in the report: a float that is not a
number in both files may differ in its sign bit. Processors choose the sign
of a NaN they make (0 x inf gives -NaN on x86, +NaN on ARM); the program
never shows a NaN's sign, as trunc_int turns every NaN into 0.

The double records (the sample formula before its rounding to float) are
not compared, only counted: libm's sin may differ by an ulp between
processors and implementations, and the report says how often it did."""
import array
import struct
import sys

HEAD = struct.Struct("=32sc3xI")
SIZES = {b"f": 4, b"i": 4, b"h": 2, b"d": 8}
SIGN = 0x80000000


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


def is_nan(word):
    return word & 0x7F800000 == 0x7F800000 and word & 0x007FFFFF


def differences(kind, a, b):
    """Elements that differ, and of those the NaNs that differ only in sign."""
    if kind != b"f":
        code = "i" if kind == b"i" else "h"
        xs, ys = array.array(code, a), array.array(code, b)
        return sum(1 for x, y in zip(xs, ys) if x != y), 0
    xs, ys = array.array("I", a), array.array("I", b)
    differ = nan_sign = 0
    for x, y in zip(xs, ys):
        if x != y:
            if x ^ y == SIGN and is_nan(x):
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
    nan_signs = raw = raw_differ = 0
    for (label, kind, a), (_, _, b) in zip(mine, theirs):
        if kind == b"d":
            xs, ys = array.array("d", a), array.array("d", b)
            raw += len(xs)
            raw_differ += sum(1 for x, y in zip(xs, ys) if x != y and not (x != x and y != y))
            continue
        if a == b:
            continue
        differ, nan_sign = differences(kind, a, b)
        nan_signs += nan_sign
        if nan_sign:
            nan_where.append(label)
        if differ:
            bad.append("%s (%d)" % (label, differ))
    values = sum(len(d) // SIZES[k] for _, k, d in mine if k != b"d")
    print("%s: %d values compared, %d records differ%s; %d NaNs differ only in their sign (allowed)%s; "
          "%d of %d double sine products differ before their rounding to float (not compared)"
          % (name, values, len(bad), (": " + ", ".join(bad[:12])) if bad else "", nan_signs,
             (" in " + ", ".join(nan_where)) if nan_where else "", raw_differ, raw))
    return not bad


if __name__ == "__main__":
    sys.exit(0 if compare(*sys.argv[1:4]) else 1)
