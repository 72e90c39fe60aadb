"""Single-precision rounding for the tests' independent model of the program."""
import math
import struct


def f32(v):
    """Round a Python float (a double) to the nearest single, as a C cast does."""
    if math.isnan(v) or math.isinf(v):
        return v
    try:
        return struct.unpack("<f", struct.pack("<f", v))[0]
    except OverflowError:
        return math.copysign(math.inf, v)


def trunc_int(v):
    """Truncate toward zero to 32 bits: NaN gives 0, the rest saturates."""
    if math.isnan(v):
        return 0
    if v >= 2147483648.0:
        return 2147483647
    if v <= -2147483649.0:
        return -2147483648
    return int(v)
