// The sine in exact integer arithmetic, as precise as the rounding needs:
// slow (tens to hundreds of microseconds), for the few arguments whose
// rounding the quick path cannot decide.
#pragma once

// sin(x) rounded to the nearest double; NaN for NaN and the infinities.
double sine_exact(double x);
