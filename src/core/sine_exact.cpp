// The sine by exact integer arithmetic: fixed-point numbers with P bits
// after the point, P doubled until the rounding is decided. It shares
// nothing with the quick path: pi from Machin's formula, the reduction by
// long division, the Taylor series in whole numbers.
//
// For |x| = m 2^e (m < 2^53 whole); step 1 of sine.cpp takes |x| < 2^-26,
// so e >= -78 here. A unit is 2^-P.
//  1. pi = 16 atan(1/5) - 4 atan(1/239), each atan(1/N) the alternating sum
//     of floor(floor(2^W / N) / N^2k) / (2k+1), at W = b + 32 bits: each of
//     the K terms errs by less than 3 (of 2^-W), the rest after the last by
//     less than 2, so pi errs by less than 48 K5 + 12 K239 + 40 < 12 W + 40
//     (K5 <= W / 4.64 + 1, K239 <= W / 15.8 + 1, W > 100), below 2^24 for
//     every W met (W < 2^20, step 6). Dropping the 32 guard bits (floor)
//     leaves pi_scaled(b) within 2 of pi 2^b.
//  2. Reduction at S = P + max(0, e + 54) bits: H = pi_scaled(S - 1) is
//     within 2 of pi/2 2^S; X = m 2^(e+S) exactly; long division X = Q H + Rm,
//     0 <= Rm < H. With r' = |x| - Q pi/2, sin|x| = sin r', cos r', -sin r',
//     -cos r' for Q = 0, 1, 2, 3 (mod 4) whatever r' is, and
//     |Rm 2^-S - r'| <= 2 Q 2^-S: Q = 0 for |x| < 1, else Q < 2^(e+53)/1.5,
//     so that is at most one unit. rho = floor(Rm 2^(P-S)): one more unit,
//     |rho 2^-P - r'| <= 2 units, and 0 <= rho 2^-P < 1.58.
//  3. Series at rho (r~ = rho 2^-P): t_(n+2) = floor(floor(t_n Z 2^-P) /
//     ((n+1)(n+2))), Z = floor(rho^2 2^-P), from t_1 = rho (sin) or t_0 = 2^P
//     (cos). With r~^2 < 2.5 and every term below 1.58, the errors obey
//     E_(n+2) <= (2.5 E_n + 2.58) / ((n+1)(n+2)) + 1, so E_n <= 3 units for
//     every term (E_3 < 1.5, E_2 < 2.3, and 3 is kept from there on). The
//     series stops at the first term that is 0; what it leaves out is at
//     most that term's true value (alternating, decreasing), under 3 units.
//     With N terms: at most 3N + 3 units.
//  4. So the sine lies within 3N + 5 units of the sum v (|sin'|, |cos'| <= 1
//     carry step 2's 2 units). When v - err and v + err round to the same
//     double, so does the sine.
//  5. Each doubling gets closer: x is a nonzero rational, so sin x is
//     transcendental (Lindemann-Weierstrass) and never the midpoint of two
//     doubles, and the bound of step 4 shrinks towards 0 as P grows (3N + 5
//     grows like P, the unit halves with each bit).
//  6. P stops at 2^19 bits, so that every count fits an int: S < 2^19 +
//     1025, W < 2^20 (step 1), and the series at 2^19 bits ends before
//     n = 40,002 (t_n < 1.58 2.5^(n/2) / n! 2^P), so (n+1)(n+2) fits 32
//     bits (series_end). No argument of the tests needs more than 256 bits,
//     the hardest to round among them included; at 2^19 bits, undecided,
//     sine_exact returns the rounding of its estimate, which is then within
//     2^-524,000 of the sine.
#include "core/sine_exact.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bit_copy.h"

namespace {

// A whole number, 32 bits to a word, least significant first.
using Big = std::vector<uint32_t>;

void trim(Big &a)
{
    while (!a.empty() && a.back() == 0)
        a.pop_back();
}

// The bits of w up to its highest one: std::bit_width, which the C++
// library of Debian's emscripten (3.1.6) does not have.
int bit_width32(uint32_t w)
{
    int n = 0;
    for (; w != 0; w >>= 1)
        n++;
    return n;
}

int bitlen(const Big &a)
{
    return a.empty() ? 0 : 32 * int(a.size() - 1) + bit_width32(a.back());
}

bool bit(const Big &a, int i)
{
    return i >= 0 && std::size_t(i / 32) < a.size() && (a[std::size_t(i / 32)] >> (i % 32) & 1);
}

Big shl(const Big &a, int n)
{
    Big r(std::size_t(n / 32), 0);
    const int s = n % 32;
    uint32_t carry = 0;
    for (const uint32_t w : a) {
        r.push_back(s ? (w << s) | carry : w);
        carry = s ? w >> (32 - s) : 0;
    }
    r.push_back(carry);
    trim(r);
    return r;
}

Big shr(const Big &a, int n)
{
    const std::size_t skip = std::size_t(n / 32);
    const int s = n % 32;
    Big r;
    for (std::size_t i = skip; i < a.size(); i++) {
        const uint32_t next = i + 1 < a.size() ? a[i + 1] : 0;
        r.push_back(s ? (a[i] >> s) | (next << (32 - s)) : a[i]);
    }
    trim(r);
    return r;
}

Big from_u64(uint64_t v)
{
    Big r = {uint32_t(v), uint32_t(v >> 32)};
    trim(r);
    return r;
}

int compare(const Big &a, const Big &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

void add(Big &a, const Big &b)
{
    if (a.size() < b.size())
        a.resize(b.size(), 0);
    uint64_t carry = 0;
    for (std::size_t i = 0; i < a.size(); i++) {
        const uint64_t t = uint64_t(a[i]) + (i < b.size() ? b[i] : 0) + carry;
        a[i] = uint32_t(t);
        carry = t >> 32;
    }
    if (carry)
        a.push_back(uint32_t(carry));
}

void subtract(Big &a, const Big &b) // a >= b
{
    uint64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); i++) {
        const uint64_t t = uint64_t(a[i]) - (i < b.size() ? b[i] : 0) - borrow;
        a[i] = uint32_t(t);
        borrow = (t >> 32) & 1;
    }
    trim(a);
}

Big multiply(const Big &a, const Big &b)
{
    Big r(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); i++) {
        uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); j++) {
            const uint64_t t = uint64_t(a[i]) * b[j] + r[i + j] + carry;
            r[i + j] = uint32_t(t);
            carry = t >> 32;
        }
        r[i + b.size()] = uint32_t(carry);
    }
    trim(r);
    return r;
}

void divide(Big &a, uint32_t d) // a = floor(a / d)
{
    uint64_t rest = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const uint64_t t = rest << 32 | a[i];
        a[i] = uint32_t(t / d);
        rest = t % d;
    }
    trim(a);
}

// atan(1/n) 2^w, within 3K + 2 (step 1).
Big atan_inverse(uint32_t n, int w)
{
    Big power = shl({1}, w);
    divide(power, n);
    Big plus, minus;
    for (uint32_t k = 0; !power.empty(); k++) {
        Big term = power;
        divide(term, 2 * k + 1);
        add(k % 2 ? minus : plus, term);
        divide(power, n * n);
    }
    subtract(plus, minus);
    return plus;
}

// pi 2^b, within 2 (step 1).
Big pi_scaled(int b)
{
    const int w = b + 32;
    Big pi = shl(atan_inverse(5, w), 4);
    subtract(pi, shl(atan_inverse(239, w), 2));
    return shr(pi, 32);
}

// Step 2: the remainder Rm, and the quotient mod 4.
Big reduce(const Big &x, const Big &h, unsigned &q)
{
    Big r = x;
    q = 0;
    const int shift = bitlen(r) - bitlen(h);
    if (shift < 0)
        return r;
    Big d = shl(h, shift);
    for (int i = shift; i >= 0; i--) {
        q = (q << 1) & 3;
        if (compare(r, d) >= 0) {
            subtract(r, d);
            q |= 1;
        }
        d = shr(d, 1);
    }
    return r;
}

// Step 3: sin (first = 1) or cos (first = 0) of rho 2^-p, with the number
// of terms summed.
Big series(const Big &rho, int p, int first, int &terms)
{
    const Big z = shr(multiply(rho, rho), p);
    Big term = first ? rho : shl({1}, p);
    Big plus, minus;
    terms = 0;
    for (uint32_t n = uint32_t(first); !term.empty(); n += 2) {
        add(terms % 2 ? minus : plus, term);
        terms++;
        term = shr(multiply(term, z), p);
        divide(term, (n + 1) * (n + 2));
    }
    if (compare(plus, minus) < 0)
        return {};
    subtract(plus, minus);
    return plus;
}

// v 2^-p rounded to the nearest double, ties to even; v 2^-p is about
// 2^-200 or more here, so the scale stays in the normal range.
double to_double(const Big &v, int p)
{
    const int lead = bitlen(v) - 1;
    const int low = lead - 52; // the last bit kept
    uint64_t m = 0;
    for (int i = lead; i >= low; i--)
        m = m << 1 | uint64_t(bit(v, i));
    bool rest = false;
    for (int i = low - 2; i >= 0 && !rest; i--)
        rest = bit(v, i);
    if (bit(v, low - 1) && (rest || (m & 1)))
        m++;
    const double scale = bit_copy<double>(uint64_t(low - p + 1023) << 52);
    return double(m) * scale;
}

// Step 6: the last n + 2 the series reaches at precision p, from its
// terms' bound: t_first < 1.58 2^p, t_(n+2) < t_n 2.5 / ((n+1)(n+2)), kept
// as t 2^bits with t >= 1.
constexpr bool at_least_one(double t, int bits)
{
    for (; bits < 0; bits++)
        t *= 0.5;
    return t >= 1.0;
}

constexpr int series_end(int p, int first)
{
    double t = 1.58;
    int bits = p;
    int n = first;
    while (at_least_one(t, bits)) {
        t *= 2.5 / double((n + 1) * (n + 2));
        n += 2;
        while (t < 1.0) {
            t *= 0x1p32;
            bits -= 32;
        }
    }
    return n + 2;
}

constexpr int most_precision = 1 << 19;
static_assert(series_end(most_precision, 0) < 40002 && series_end(most_precision, 1) < 40002 &&
                  40002.0 * 40003.0 < 0x1p32,
              "6.");

// Steps 2 to 4 at precision p: the estimate in result, rounded, and whether
// it is the rounded sine of |x| = m 2^e.
bool sine_to(uint64_t m, int e, int p, double &result)
{
    const int s = p + (e + 54 > 0 ? e + 54 : 0);
    unsigned q = 0;
    const Big rm = reduce(shl(from_u64(m), e + s), pi_scaled(s - 1), q);
    const Big rho = shr(rm, s - p);
    int terms = 0;
    const Big v = series(rho, p, q & 1 ? 0 : 1, terms);
    if (bitlen(v) < p - 200) // undecided: a sine is never this small
        return false;
    const double sign = (q & 2) != 0 ? -1.0 : 1.0;
    result = sign * to_double(v, p);
    const Big err = from_u64(3 * uint64_t(terms) + 5);
    if (compare(v, err) <= 0)
        return false;
    Big below = v;
    subtract(below, err);
    Big above = v;
    add(above, err);
    const double lo = to_double(below, p);
    return lo == to_double(above, p);
}

} // namespace

bool sine_exact_within(double x, int max_precision, double &result)
{
    const double ax = x < 0 ? -x : x;
    result = x - x; // NaN, for NaN and both infinities
    if (!(ax <= 0x1.fffffffffffffp+1023))
        return true;
    result = x;
    if (ax < 0x1p-26) // sine.cpp, step 1
        return true;
    const uint64_t bits = bit_copy<uint64_t>(ax);
    const int e = int(bits >> 52) - 1075;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    if (max_precision > most_precision)
        max_precision = most_precision;
    result = 0.0;
    bool decided = false;
    for (int p = 128; p <= max_precision && !decided; p *= 2)
        decided = sine_to(m, e, p, result);
    if (x < 0)
        result = -result;
    return decided;
}

double sine_exact(double x)
{
    double s;
    sine_exact_within(x, most_precision, s);
    return s;
}
