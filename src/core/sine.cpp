// The sine of a double, correctly rounded to nearest. A first path, a
// shallower evaluation, returns its result where its error bound proves the
// rounding (all but one argument in a few thousand); then the quick path, the
// same steps in double-double to a far smaller bound, where its bound proves
// it; the rest (at random, about one argument in 10^13) goes to sine_exact,
// exact integer arithmetic as precise as it takes. Nothing here fuses a
// multiply and an add (the core is built with -ffp-contract=off, and
// arithmetic_check.h refuses builds where that fails); Dekker's products
// recover each product's error exactly.
//
// Notation: u = 2^-53; |x| = q pi/2 + r, and sin|x| is sin r, cos r, -sin r,
// -cos r for q = 0, 1, 2, 3 (mod 4); sin(-x) = -sin x.
//
// Why a quick result is the correctly rounded sine:
//  1. 0 < |x| < 2^-26, subnormals too: 0 < x - sin x < x^3/6, which lies
//     below half the gap to the double under x (2^(e-54) at x = 2^e, twice
//     that elsewhere in [2^e, 2^(e+1)), e <= -27), so x is the rounded sine.
//  2. |x| < T = RN(pi/4), which is below pi/4: r = |x| exactly, q = 0.
//  3. T <= |x| < 2^19, Cody-Waite: pi/2 = C1 + C2 + C3 + C4 + rho, C1 and
//     C2 of 33 bits, C3 and C4 doubles, |rho| < 2^-177.
//     a. k = trunc(RN(RN(|x| RN(2/pi)) + 1/2)) < 2^19, so k C1 and k C2 are
//        exact.
//     b. |x| 2/pi < 2^18.35, so its two roundings leave a = RN(|x| RN(2/pi))
//        within 2^18.35 (2u + u^2) < 2^-33.65 of it; a + 1/2 < 2^19 rounds
//        by at most 2^-35, and the truncation (a floor here) then gives
//        |k - |x| 2/pi| <= 1/2 + 2^-33.65 + 2^-35 < 1/2 + 2^-33, so
//        |r| <= (1/2 + 2^-33) pi/2 < R = 0.786.
//     c. t = |x| - k C1 is exact (Sterbenz: k C1 / 2 <= |x| <= 2 k C1, as
//        T >= C1 / 2 for k = 1 and by b. for larger k; k = 0 leaves |x|).
//     d. Two exact TwoSums, t - k C2 = a + ea and a - p3 = b + eb, and two
//        exact Dekker products, k C3 = p3 + p3' and k C4 = p4 + p4', give
//        r = b + eb + ea - p3' - (p4 + p4') - k rho.
//     e. Three double-double additions onto b + eb, each within 4u^2 of its
//        sum (5.a), a sum within |p3'| + |p4 + p4'| < 2^-102 of r; and
//        k |rho| < 2^-158: |dr| < 12u^2 (|r| + 2^-102) + 2^-158
//        < 2^-102 |r| + 2^-157.
//  4. |x| >= 2^19, Payne-Hanek: |x| = m 2^e, m < 2^53 whole, e >= -33.
//     a. With 2/pi = sum b_i 2^-i, the bits i <= e - 2 add multiples of 4 to
//        |x| 2/pi; G, the 192 bits b_(e-1) .. b_(e+190) as a whole number,
//        gives |x| 2/pi = m G 2^-190 (mod 4) less the later bits, which add
//        less than m 2^-190 < 2^-137.
//     b. The low 192 bits of m G: the top two are q's, the other 190 the
//        fraction f, taken into [-1/2, 1/2] (q + 1 above 1/2).
//     c. f's leading 106 bits as a double-double: relative error < 2^-105.
//     d. r = f (P1 + P2), with P1 + P2 = pi/2 (1 + eta), |eta| < 2^-109, and
//        the product's error below 7u^2 (5.a): |dr| < 2^-136 + 2^-102 |r|,
//        and |r| < (1/2 + 2^-137) pi/2 < R.
//  5. Evaluation at the double-double r, exactly as it is, |r| <= R:
//     sin r = r + r z Q(z), Q = -1/3! + z/5! - ...; cos r = 1 + z P(z),
//     P = -1/2! + z/4! - ...; z = r^2. Horner, in double-double to 1/17!
//     and 1/18!, in double from 1/19! and 1/20! to 1/29! and 1/28!.
//     a. Each double-double operation has a relative error below
//        delta = 2^-100: Joldes, Muller and Popescu, "Tight and rigorous error
//        bounds for basic building blocks of double-word arithmetic", ACM TOMS
//        44(2), 2017, bound DW+DW by 3u^2/(1-4u) (AccurateDWPlusDW) and DW x DW
//        by 7u^2 (DWTimesDW1); the coefficients 1/n! are within 2u^2.
//     b. |z| < 0.62. S_n, the Horner sum from the level of 1/n! on, is
//        c_n + z S_(n+2); consecutive coefficients shrink by (n+1)(n+2) >= 12,
//        so |z S_(n+2)| < 0.62 1.06 / 12 < 6 % of |c_n| and S_n lies within
//        0.94 .. 1.06 of c_n. A relative error e_(n+2) of S_(n+2) therefore
//        reaches S_n damped by |z S_(n+2) / S_n| <= d_n =
//        0.62 (1.06 / 0.94) / ((n+1)(n+2)), under 0.06 at n = 2 and 0.0018 at
//        n = 19. A double-double level: e_n <= 2 delta (coefficient, sum) +
//        d_n (e_(n+2) + delta) (product). A double level: e_n <= g_n / 0.94 +
//        u (sum) + d_n (e_(n+2) + 2u) (product, z rounded to z.hi), g_n the
//        coefficient's error: u from 1/n!'s rounding, and (n - 18) u more
//        from n!'s beyond 18!. (Second-order terms are below 2^-50 of these.)
//        From e = g_last at the last level, horner_error runs this
//        recurrence: the tail enters the double-double levels within 3.2u
//        (sin, at 1/19!) and 4.3u (cos, at 1/20!), 2^-60.2 and 2^-60.0 of the
//        levels 1/17! and 1/18!; each level n down multiplies that by d_n
//        (1/390 at 1/15!, 1/80 at 1/7!), so that e_3 < 2.11 delta for sin
//        and e_2 < 2.18 delta for cos (though e_9 is still about 220 delta).
//     c. sin: z Q adds 2 delta (z's own error, the product) and r z Q one
//        more; |r z Q| < 0.62 1.06 / 6 |r| < 0.11 |r|, and the last sum adds
//        delta: relative error < delta + (e_3 + 3 delta) 0.11 / 0.89 <
//        1.64 delta. cos: z P adds 2 delta, |z P| < 0.62 1.06 / 2 < 0.33,
//        1 + z P >= 0.67: < delta + (e_2 + 2 delta) 0.33 / 0.67 < 3.06 delta.
//        The first terms left out (and so the rest, the series alternating
//        with shrinking terms) are below 2^-122 (sin) and 2^-117 (cos) of
//        the sum. Both within E = 4 delta = 2^-98 (sin_error, cos_error).
//  6. Rounding test: the sine lies within |dr| + E |sin r| of hi + lo
//     (|sin'|, |cos'| <= 1). If |lo| and that bound, taken 2^-50 larger for
//     the test's own roundings, stay below half the gap from hi to its
//     neighbour on lo's side, every value there rounds to hi.
//  7. The first path: steps 1 to 6 with the Horner sums in double-double
//     only to 1/5! (sin) and 1/6! (cos), in double from there to 1/19! and
//     1/20!. The recurrence of 5.b gives e_3 < 2^-62.6 and e_2 < 2^-67.7,
//     5.c then sin within 2^-65.6 and cos within 2^-68.7 (the terms left out
//     below 2^-72 and 2^-76 of the sum): within E_first = 2^-65. Where its
//     test cannot decide, the quick path starts again from the argument.
//
// How small r gets, and so how many bits the reduction cancels. Beyond
// 2^19 (step 4): the double closest to a multiple of pi/2 is
// 6381956970095103 x 2^797, 2^-60.89 from an odd multiple (J.-M. Muller,
// "Elementary Functions: Algorithms and Implementation", the chapter on range
// reduction: its table of worst cases, found with Kahan and McDonald's
// continued-fraction method), and so the closest to a multiple of pi, where
// the sine is that small, is twice it, 2^-59.89 away; there step 4's
// absolute 2^-136 leaves a relative error below 2^-76, and the test still
// decides all but about 2^-22 of such arguments. Below 2^19 (step 3), from
// the same continued-fraction search in tests/sine_cases.cpp over every
// binade up to 2^19 (tests/test_sine.cpp checks both figures): the closest
// is 6411027962775774 x 2^-47, 2^-60.49 from 29 pi/2, where the sine is
// cos r, near 1; to a multiple of pi, twice it, 2^-59.49 from 29 pi. There
// step 3's absolute 2^-157 is 2^-97.5 of r, more than E: the bound carries
// it (err = dr + E |sin|) and is still far below half an ulp, so the quick
// path decides both.
#include "core/sine.h"

#include <cstdint>
#include <iterator>

#include "core/bit_copy.h"
#include "core/double_double.h"
#include "core/sine_exact.h"

namespace {

using namespace double_double;

constexpr double u = 0x1p-53;

constexpr double factorial(int n)
{
    double f = 1.0;
    for (int i = 2; i <= n; i++)
        f *= i;
    return f;
}

// (-1)^(n/2) / n! to within 2u^2: hi = RN(1/n!), and lo the rest of 1 - hi n!
// (exact: hi n! = p + e, and 1 - p is exact) divided by n!. n! is exact in
// a double up to 18!.
constexpr dd coefficient(int n)
{
    const double f = factorial(n);
    const double hi = 1.0 / f;
    const dd p = two_prod(hi, f);
    const double lo = ((1.0 - p.hi) - p.lo) / f;
    return (n / 2) % 2 ? dd{-hi, -lo} : dd{hi, lo};
}

constexpr double tail_coefficient(int n)
{
    return (n / 2) % 2 ? -1.0 / factorial(n) : 1.0 / factorial(n);
}

constexpr double R = 0.786;                // bound on |r| (3.b, 4.d)
constexpr double T = 0x1.921fb54442d18p-1; // RN(pi/4), below pi/4
constexpr double cwlimit = 0x1p19;         // Cody-Waite below, Payne-Hanek from here
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
constexpr double C1 = 0x1.921fb544p+0; // pi/2 = C1 + C2 + C3 + C4 + rho (3.)
constexpr double C2 = 0x1.0b4611a6p-34;
constexpr double C3 = 0x1.3198a2e037073p-69;
constexpr double C4 = 0x1.129024e088a68p-123;
constexpr dd pio2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54}; // (4.d)
// The Horner levels evaluated in double-double (to 1/lastdd!) and the last
// one (1/last!), for each path (5., 7.).
struct Depth {
    int lastdd, last;
};
constexpr Depth full_sin = {17, 29}, full_cos = {18, 28}, first_sin = {5, 19}, first_cos = {6, 20};
constexpr int lastdd_sin = full_sin.lastdd, lastdd_cos = full_cos.lastdd, last_sin = full_sin.last,
              last_cos = full_cos.last;
constexpr double delta = 0x1p-100;
constexpr double E = 4 * delta;     // the evaluation's relative error (5.c)
constexpr double E_first = 0x1p-65; // the first path's (7.)

constexpr bool whole_below(double v, double bound)
{
    return v < bound && double(static_cast<int64_t>(v)) == v;
}

static_assert(whole_below(C1 * 0x1p32, 0x1p33) && whole_below(C2 * 0x1p66, 0x1p33), "C1, C2: 33 bits");
static_assert(cwlimit * two_over_pi * (1 + 2 * u) + 0.5 < 0x1p19, "3.a: k C1, k C2 exact");
static_assert(cwlimit * two_over_pi < 0x1.46p18 && 0x1.46p18 * (2 * u + u * u) < 0x1.47p-34 &&
                  0x1.47p-34 + 0x1p-35 < 0x1p-33,
              "3.b: 2^18.35 (2u + u^2) < 2^-33.65, and with the + 1/2's rounding below 2^-33");
static_assert((0.5 + 0x1p-33) * 1.5707963267948966 < R, "3.b");
static_assert(C1 / 2 <= T, "3.c: Sterbenz at k = 1");
static_assert(cwlimit * C3 < 0x1p-49 && cwlimit * C4 < 0x1p-103, "3.e: |p3'| + |p4 + p4'| < 2^-102");
static_assert(12 * u * u * (1 + 0x1p-50) < 0x1p-102 && cwlimit * 0x1p-177 <= 0x1p-158, "3.e");
static_assert(R * R < 0.62, "5.b: |z| < 0.62");
static_assert(0.62 * 1.06 / 12 < 0.06, "5.b: a level's partial sum within 6 % of its coefficient");
static_assert(7 * u * u < delta && 3 * u * u / (1 - 4 * u) < delta, "5.a");
static_assert(factorial(lastdd_cos) < 0x1p53, "5.a: exact factorials for the double-double coefficients");
static_assert(0.62 * 1.06 / 6 < 0.11 && 0.62 * 1.06 / 2 < 0.33, "5.c");

// 5.b: the damping of a level's error, and the recurrence from the last level.
constexpr double damping(int n)
{
    return 0.62 * (1.06 / 0.94) / double((n + 1) * (n + 2));
}

constexpr double coefficient_error(int n) // g_n
{
    return (n > 18 ? n - 17 : 1) * u;
}

constexpr double horner_error(int first, Depth d)
{
    double e = coefficient_error(d.last);
    for (int n = d.last - 2; n > d.lastdd; n -= 2)
        e = coefficient_error(n) / 0.94 + u + damping(n) * (e + 2 * u);
    for (int n = d.lastdd; n >= first; n -= 2)
        e = 2 * delta + damping(n) * (e + delta);
    return e;
}

constexpr double pow_bound(double base, int n)
{
    double p = 1.0;
    for (int i = 0; i < n; i++)
        p *= base;
    return p;
}

// 5.c: the relative errors of sin r and cos r, the terms left out included.
constexpr double sin_error(Depth d)
{
    return delta + (horner_error(3, d) + 3 * delta) * 0.11 / 0.89 +
           pow_bound(0.62, (d.last + 1) / 2) / factorial(d.last + 2) / 0.89;
}

constexpr double cos_error(Depth d)
{
    return delta + (horner_error(2, d) + 2 * delta) * 0.33 / 0.67 +
           pow_bound(0.62, (d.last + 2) / 2) / factorial(d.last + 2) / 0.67;
}

static_assert(damping(2) < 0.06 && damping(19) < 0.0018, "5.b");
static_assert(horner_error(lastdd_sin + 2, full_sin) < 3.2 * u &&
                  horner_error(lastdd_cos + 2, full_cos) < 4.3 * u,
              "5.b: the double tails");
static_assert(horner_error(3, full_sin) < 2.11 * delta && horner_error(2, full_cos) < 2.18 * delta, "5.b");
static_assert(pow_bound(0.62, (last_sin + 1) / 2) / factorial(last_sin + 2) / 0.89 < 0x1p-122 &&
                  pow_bound(0.62, (last_cos + 2) / 2) / factorial(last_cos + 2) / 0.67 < 0x1p-117,
              "5.c: the terms left out");
static_assert(sin_error(full_sin) < 1.64 * delta && cos_error(full_cos) < 3.06 * delta && 3.06 * delta < E,
              "5.c");
static_assert(horner_error(3, first_sin) < 0x1.5p-63 && horner_error(2, first_cos) < 0x1.3p-68, "7.");
static_assert(sin_error(first_sin) < 0x1.5p-66 && cos_error(first_cos) < 0x1.3p-69 && 0x1.5p-66 < E_first,
              "7.");

// The coefficients (-1)^(n/2) / n! for n up to 29, by index n.
struct Coefficients {
    dd c[last_sin + 1];
    double tail[last_sin + 1];
};

constexpr Coefficients make_coefficients()
{
    Coefficients k = {};
    for (int n = 2; n <= last_sin; n++) {
        if (n <= lastdd_cos)
            k.c[n] = coefficient(n);
        k.tail[n] = tail_coefficient(n);
    }
    return k;
}

constexpr Coefficients coefs = make_coefficients();

// Horner's scheme for sum over j >= 0 of c(first + 2j) z^j: in double
// from lastdd + 2 to last, in double-double from there down to first.
template <int first, int lastdd, int last> dd series(dd z)
{
    double tail = coefs.tail[last];
    for (int n = last - 2; n > lastdd; n -= 2)
        tail = coefs.tail[n] + z.hi * tail;
    dd acc = {tail, 0.0};
    for (int n = lastdd; n >= first; n -= 2)
        acc = add(coefs.c[n], mul(z, acc));
    return acc;
}

template <Depth d> dd sin_dd(dd r)
{
    const dd z = mul(r, r);
    return add(r, mul(r, mul(z, series<3, d.lastdd, d.last>(z))));
}

template <Depth d> dd cos_dd(dd r)
{
    const dd z = mul(r, r);
    return add({1.0, 0.0}, mul(z, series<2, d.lastdd, d.last>(z)));
}

struct Reduced {
    dd r;
    unsigned q;
    double dr; // bound on |r| - the true remainder
};

// Step 3.
Reduced cody_waite(double ax)
{
    // Any k within 1/2 + 2^-33 of |x| 2/pi will do (3.b); ties need no care.
    const auto k = static_cast<int64_t>(ax * two_over_pi + 0.5); // NOLINT(bugprone-incorrect-roundings)
    const auto kd = double(k);
    const double t = ax - kd * C1;
    const dd a = two_sum(t, -(kd * C2));
    const dd p3 = two_prod(kd, C3);
    const dd p4 = two_prod(kd, C4);
    dd r = two_sum(a.hi, -p3.hi);
    r = add(r, {a.lo, 0.0});
    r = add(r, {-p3.lo, 0.0});
    r = add(r, {-p4.hi, -p4.lo});
    const double ar = r.hi < 0 ? -r.hi : r.hi;
    return {r, static_cast<unsigned>(k & 3), 0x1p-102 * ar * (1 + 0x1p-50) + 0x1p-157};
}

// 2/pi in bits b_1 b_2 ..., 32 to a word, after 64 zero bits that stand
// for b_-63 .. b_0: enough for the window of the largest double (4.a).
// clang-format off
constexpr uint32_t two_over_pi_bits[] = {
    0,          0,          0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041,
    0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e,
    0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b,
    0x1ff897ff, 0xde05980f, 0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d,
    0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab,
    0xf0cfbc20, 0x9af4361d};
// clang-format on
constexpr int padbits = 64;
constexpr int windowwords = 6; // 192 bits
constexpr int maxexp = 1023 - 52;
static_assert((maxexp - 2 + padbits + 32 * windowwords) / 32 + 1 < int(std::size(two_over_pi_bits)),
              "4.a: the window of the largest double lies inside the table");

uint32_t table_bit_word(int bit) // the 32 bits from padded position bit on
{
    const int w = bit / 32;
    const int s = bit % 32;
    if (s == 0)
        return two_over_pi_bits[w];
    return (two_over_pi_bits[w] << s) | (two_over_pi_bits[w + 1] >> (32 - s));
}

// Bit i (0 = least significant) of a number of six 32-bit words, least
// significant first; 0 below bit 0.
unsigned bit_of(const uint32_t *n, int i)
{
    return i < 0 ? 0 : (n[i / 32] >> (i % 32)) & 1;
}

uint64_t bits53(const uint32_t *n, int low) // bits low .. low + 52
{
    uint64_t v = 0;
    for (int i = low + 52; i >= low; i--)
        v = v << 1 | bit_of(n, i);
    return v;
}

double pow2(int n) // 2^n, for -1022 <= n <= 1023
{
    return bit_copy<double>(uint64_t(n + 1023) << 52);
}

// Step 4.
Reduced payne_hanek(double ax)
{
    const uint64_t bits = bit_copy<uint64_t>(ax);
    const int e = int(bits >> 52) - 1075;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);

    uint32_t g[windowwords]; // G, least significant word first
    for (int j = 0; j < windowwords; j++)
        g[windowwords - 1 - j] = table_bit_word(e - 2 + padbits + 32 * j);

    // The low 192 bits of m G, one 32-bit half of m at a time.
    uint32_t p[windowwords] = {};
    const uint32_t mw[2] = {uint32_t(m), uint32_t(m >> 32)};
    for (int h = 0; h < 2; h++) {
        uint64_t carry = 0;
        for (int j = h; j < windowwords; j++) {
            const uint64_t t = uint64_t(mw[h]) * g[j - h] + p[j] + carry;
            p[j] = uint32_t(t);
            carry = t >> 32;
        }
    }

    unsigned q = p[windowwords - 1] >> 30;
    p[windowwords - 1] &= 0x3fffffff;
    bool negative = false;
    if (p[windowwords - 1] >> 29) { // f >= 1/2: the next quadrant, 2^190 - f
        q++;
        negative = true;
        uint64_t borrow = 0;
        for (uint32_t &w : p) {
            const uint64_t t = 0 - uint64_t(w) - borrow;
            w = uint32_t(t);
            borrow = (t >> 32) & 1;
        }
        p[windowwords - 1] &= 0x3fffffff;
    }

    int lead = 32 * windowwords - 1;
    while (lead >= 0 && !bit_of(p, lead))
        lead--;
    if (lead < 0) // cannot happen (r is at least 2^-61); the test then refuses
        return {{0.0, 0.0}, q & 3, 0x1p-136};
    const double hi = double(bits53(p, lead - 52)) * pow2(lead - 52 - 190);
    const double lo = double(bits53(p, lead - 105)) * pow2(lead - 105 - 190);
    dd r = mul(fast_two_sum(hi, lo), pio2);
    if (negative)
        r = {-r.hi, -r.lo};
    return {r, q & 3, 0x1p-136 + 0x1p-102 * (r.hi < 0 ? -r.hi : r.hi) * (1 + 0x1p-50)};
}

} // namespace

// Step 6: does every value within err of hi + lo round to hi? d is lo
// measured away from zero; the gap toward zero is half as wide at a power
// of two.
bool sine_rounds_to_hi(double hi, double lo, double err)
{
    const double ahi = hi < 0 ? -hi : hi;
    const uint64_t bits = bit_copy<uint64_t>(ahi);
    if (bits >> 52 < 128) // far below any sine past step 1
        return false;
    const double ulp = pow2(int(bits >> 52) - 1075);
    const bool power_of_two = (bits & ((uint64_t(1) << 52) - 1)) == 0;
    const double d = (lo < 0) == (hi < 0) ? (lo < 0 ? -lo : lo) : (lo < 0 ? lo : -lo);
    const double margin = 1 + 0x1p-50;
    return (d + err) * margin < ulp / 2 && (err - d) * margin < (power_of_two ? ulp / 4 : ulp / 2);
}

namespace {

// Steps 1 to 6 with the given depths and evaluation error: true with the
// correctly rounded sine in result where the rounding test decides.
template <Depth ds, Depth dc> bool sine_at(double x, double e, double &result)
{
    const double ax = x < 0 ? -x : x;
    if (!(ax <= 0x1.fffffffffffffp+1023)) {
        result = x - x; // NaN, for NaN and both infinities
        return true;
    }
    if (ax < 0x1p-26) {
        result = x;
        return true;
    }
    Reduced red = {{ax, 0.0}, 0, 0.0};
    if (ax >= T)
        red = ax < cwlimit ? cody_waite(ax) : payne_hanek(ax);
    dd v = red.q & 1 ? cos_dd<dc>(red.r) : sin_dd<ds>(red.r);
    if ((red.q & 2) != (x < 0 ? 2u : 0u))
        v = {-v.hi, -v.lo};
    const double err = red.dr + e * (v.hi < 0 ? -v.hi : v.hi) * (1 + 0x1p-50);
    if (!sine_rounds_to_hi(v.hi, v.lo, err))
        return false;
    result = v.hi;
    return true;
}

} // namespace

bool sine_first(double x, double &result)
{
    return sine_at<first_sin, first_cos>(x, E_first, result);
}

bool sine_quick(double x, double &result)
{
    return sine_at<full_sin, full_cos>(x, E, result);
}

double sine(double x)
{
    double s;
    if (sine_first(x, s) || sine_quick(x, s))
        return s;
    return sine_exact(x);
}
