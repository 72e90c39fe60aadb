// Arguments that try a sine hard, and the correctly rounded value to
// check each against (MPFR at 53 bits, to nearest). Shared by the unit
// tests and the full sweep (make test-sine).
#pragma once

#include <cstdint>
#include <vector>

// sin(x) rounded to nearest by MPFR.
double reference_sine(double x);

// How far sin(x) lies from the nearest midpoint between two doubles, as a
// fraction of |sin(x)| (MPFR at 300 bits).
double midpoint_distance(double x);

// Every argument xx k (xx = 0 .. 4319) for the angular step k of each
// frequency and speed given, each argument once.
std::vector<double> synthesis_arguments(const std::vector<float> &frequencies,
                                        const std::vector<float> &speeds);

// 0.5, 1, ..., last.
std::vector<float> halves(float first, float last);

// The doubles nearest n pi/2 and `spread` ulps either side, for n in `multiples`.
std::vector<double> near_multiples(const std::vector<double> &multiples, int spread);

// The double x of each binade closest there to a nonzero multiple of
// halves pi/2 (pi/2 or pi; Kahan and McDonald's continued-fraction search),
// with its distance; binades whose multiples are all 0 have none. Next to an odd multiple of pi/2 the sine is
// near +-1; next to a multiple of pi it is near 0, where a fault in the reduction shows most.
struct Closest {
    double x;
    double distance;
};
std::vector<Closest> closest_to_multiples(int halves);

// Known doubles whose sine lies very near a midpoint between two doubles,
// beyond the reach of the faster paths' bounds, both signs.
std::vector<double> hard_to_round();

// Each binade's first, second, middle and last doubles, subnormals too,
// both signs.
std::vector<double> binade_edges();

// `per` random doubles of each binade, both signs, from `seed`.
std::vector<double> random_per_binade(int per, uint64_t seed);

// The arguments whose sine f gives other than the reference, checked on
// `threads` threads.
std::vector<double> mismatches(const std::vector<double> &args, double (*f)(double), int threads);

// The double n steps above x (below for negative n), for x > 0.
double ulps_away(double x, int n);

// Bits of a double, so that -0 and +0, and NaNs, compare as themselves.
uint64_t bits_of(double x);
