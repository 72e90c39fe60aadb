// The sine of a double, correctly rounded to nearest for every double,
// computed here without the C library's trigonometry, so that it is the
// same on every processor and C library.
#pragma once

// sin(x) rounded to the nearest double; NaN for NaN and the infinities.
double sine(double x);

// The first path alone, shallower and faster: true with the correctly
// rounded sine in result, false where its rounding test cannot decide
// (sine then asks sine_quick).
bool sine_first(double x, double &result);

// The quick path alone: true with the correctly rounded sine in result,
// false where its rounding test cannot decide (sine then asks sine_exact).
bool sine_quick(double x, double &result);

// The rounding test of both paths: does every value within err of the
// double-double hi + lo (|lo| at most half an ulp of hi) round to hi?
bool sine_rounds_to_hi(double hi, double lo, double err);
