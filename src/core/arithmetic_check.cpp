// Known products and sums through the double-double arithmetic, on values
// the compiler cannot see (volatile), so that they are computed as the
// program computes them.
#include "core/arithmetic_check.h"

#include "core/double_double.h"

namespace {

using double_double::dd;

// a b = p + e exactly, p = RN(a b) (checked against MPFR at 300 bits).
struct Product {
    double a, b, p, e;
};

constexpr Product products[] = {
    {0x1.0000000000001p+0, 0x1.0000000000001p+0, 0x1.0000000000002p+0, 0x1p-104},
    {0x1.59d47572ecfc6p+0, 0x1.e94ec2d2b9936p+0, 0x1.4a809d21fdd6bp+1, -0x1.09bdbdb61ac78p-53},
    {0x1.7382d1e77ae64p+0, -0x1.fffffffffffffp-1, -0x1.7382d1e77ae63p+0, -0x1.18fa5c310a338p-54},
    {0x1.921fb54442d18p+0, 0x1.45f306dc9c883p-1, 0x1p+0, 0x1.a55600fae9a4p-56},
};

volatile double opaque; // what passes through it is unknown when compiling

double unknown(double v)
{
    opaque = v;
    return opaque;
}

bool same(dd x, double hi, double lo)
{
    return x.hi == hi && x.lo == lo;
}

} // namespace

bool arithmetic_sound(std::FILE *err)
{
    bool sound = true;
    for (const Product &k : products) {
        // Dekker's product: wrong where intermediates are wider than double.
        sound = sound && same(double_double::two_prod(unknown(k.a), unknown(k.b)), k.p, k.e);
        // A plain product less its rounding, on values loaded anew (so that
        // the product is not shared with the one above): 0, unless fused
        // into one multiply-add, which leaves the product's error.
        const double a = unknown(k.a), b = unknown(k.b);
        sound = sound && a * b - unknown(k.p) == 0.0;
    }
    // 1 + 2^-60 is exact in x87's 64 bits but not in a double.
    sound = sound && same(double_double::two_sum(unknown(1.0), unknown(0x1p-60)), 1.0, 0x1p-60);
    if (!sound)
        std::fprintf(err, "ripples: this build's floating point is not plain double arithmetic (fused "
                          "multiply-adds or x87's wider registers), so its sines would be wrong; "
                          "build it with -ffp-contract=off and SSE2 or -ffloat-store -mpc64\n");
    return sound;
}
