// Double-double arithmetic: a value as the unevaluated sum of two doubles,
// exact sums and products by Knuth's and Dekker's algorithms. They hold
// only where every operation rounds to double once: no fused multiply-add
// (the core is built with -ffp-contract=off), no reassociation, no wider
// intermediates. The builds that break that stop here where the compiler
// says so; arithmetic_check.h checks the rest when the program starts.
#pragma once

#include <cfloat>

#ifdef __FAST_MATH__
#error "-ffast-math reorders the double-double arithmetic and drops its error terms: build without it"
#endif
// FLT_EVAL_METHOD 2 is x87; cmake/float_eval.cmake defines
// RIPPLES_DOUBLES_ROUNDED where its flags (-ffloat-store -mpc64) round
// every double operation to 53 bits again.
#if FLT_EVAL_METHOD != 0 && !defined(RIPPLES_DOUBLES_ROUNDED)
#error "doubles evaluated in wider precision (FLT_EVAL_METHOD not 0) break the double-double arithmetic"
#endif

namespace double_double {

struct dd {
    double hi, lo;
};

// Knuth's TwoSum: s + e = a + b exactly.
constexpr dd two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// s + e = a + b exactly, for |a| >= |b| (or a = 0).
constexpr dd fast_two_sum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split into two halves of 26 bits: a = hi + lo exactly.
constexpr dd split(double a)
{
    constexpr double c = 0x1p27 + 1.0;
    const double t = c * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// Dekker's product: p + e = a b exactly.
constexpr dd two_prod(double a, double b)
{
    const double p = a * b;
    const dd as = split(a);
    const dd bs = split(b);
    const double e = (((as.hi * bs.hi - p) + as.hi * bs.lo) + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

// AccurateDWPlusDW of Joldes, Muller and Popescu (sine.cpp, 5.a).
constexpr dd add(dd x, dd y)
{
    const dd s = two_sum(x.hi, y.hi);
    const dd t = two_sum(x.lo, y.lo);
    const dd v = fast_two_sum(s.hi, s.lo + t.hi);
    return fast_two_sum(v.hi, t.lo + v.lo);
}

// DWTimesDW1 of the same (sine.cpp, 5.a).
constexpr dd mul(dd x, dd y)
{
    const dd c = two_prod(x.hi, y.hi);
    const double cl = c.lo + (x.hi * y.lo + x.lo * y.hi);
    return fast_two_sum(c.hi, cl);
}

} // namespace double_double
