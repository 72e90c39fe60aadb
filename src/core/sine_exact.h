// The sine in exact integer arithmetic, as precise as the rounding needs:
// slow (tens to hundreds of microseconds), for the few arguments whose
// rounding the quick path cannot decide.
#pragma once

// sin(x) rounded to the nearest double; NaN for NaN and the infinities.
double sine_exact(double x);

// The same at most max_precision bits deep (from 128, doubling): true with
// the rounded sine in result once its rounding is proved, else false with
// the estimate at the last precision tried. For tests that must end.
bool sine_exact_within(double x, int max_precision, double &result);
