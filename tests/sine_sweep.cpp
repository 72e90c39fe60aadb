// The full sweep of the sine against MPFR, for make test-sine: every
// argument the synthesis forms for frequencies 0.5 .. 50 and speeds
// -20 .. 20 in steps of 0.5, multiples of pi/2 and their neighbours up to
// the largest doubles, every binade's edges and its closest double to a
// multiple of pi/2, 10,000 random doubles of every binade and known
// hard-to-round doubles; the exact path alone on a sample of them. Prints
// what it checked, how many arguments each faster path left to the next,
// how long it took, and which samples of the grid glibc's sin would round
// otherwise.
// Exit status 1 if any sine differs from MPFR's.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/sine.h"
#include "core/sine_exact.h"
#include "sine_cases.h"

namespace {

constexpr int workers = 6;
bool failed = false;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void check(const char *name, const std::vector<double> &args, double (*f)(double))
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<double> bad = mismatches(args, f, workers);
    size_t past_first = 0, past_quick = 0;
    for (const double a : args) {
        double s;
        past_first += !sine_first(a, s);
        past_quick += !sine_quick(a, s);
    }
    std::printf(
        "%-34s %10zu arguments, %zu wrong, %zu past the first path, %zu past the quick path, %.1f s\n", name,
        args.size(), bad.size(), past_first, past_quick, seconds_since(start));
    for (size_t i = 0; i < bad.size() && i < 10; i++)
        std::printf("  wrong: sin(%a) = %a, not %a\n", bad[i], f(bad[i]), reference_sine(bad[i]));
    failed = failed || !bad.empty();
}

double libm_sin(double a)
{
    return std::sin(a);
}

// Where the C library's sin differs: how many arguments, and how many
// float samples sin(a) A of whole amplitudes A = 1 .. 200 would change.
void against_libm(const std::vector<double> &args)
{
    size_t differ = 0, samples = 0;
    for (const double a : args) {
        const double s = sine(a), l = libm_sin(a);
        if (bits_of(s) == bits_of(l))
            continue;
        differ++;
        for (int amp = 1; amp <= 200; amp++)
            samples += bits_of(double(float(s * amp))) != bits_of(double(float(l * amp)));
    }
    std::printf("%-34s %10zu arguments where this C library's sin differs; "
                "%zu float samples change for amplitudes 1 .. 200\n",
                "  (for information)", differ, samples);
}

std::vector<double> some(const std::vector<double> &all, size_t n)
{
    std::vector<double> v;
    for (size_t i = 0; i < all.size(); i += all.size() / n + 1)
        v.push_back(all[i]);
    return v;
}

} // namespace

int main()
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<double> grid = synthesis_arguments(halves(0.5f, 50.0f), halves(-20.0f, 20.0f));
    check("synthesis grid", grid, sine);
    against_libm(grid);

    std::vector<double> n;
    for (int i = 1; i <= 100000; i++)
        n.push_back(i);
    for (double big = 100001; big < 1e307; big *= 1.01)
        n.push_back(std::floor(big));
    const std::vector<double> near = near_multiples(n, 4);
    check("near multiples of pi/2", near, sine);

    std::vector<double> closest;
    for (const int halves : {1, 2})
        for (const Closest &c : closest_to_multiples(halves))
            for (int j = -8; j <= 8; j++) {
                closest.push_back(ulps_away(c.x, j));
                closest.push_back(-ulps_away(c.x, j));
            }
    check("closest to multiples of pi/2, pi", closest, sine);

    const std::vector<double> edges = binade_edges();
    check("binade edges", edges, sine);
    const std::vector<double> random = random_per_binade(10000, 2026);
    check("random, 10000 per binade", random, sine);
    check("hard to round", hard_to_round(), sine);

    std::vector<double> hard = closest;
    const std::vector<double> known = hard_to_round();
    hard.insert(hard.end(), known.begin(), known.end());
    for (const std::vector<double> *family : {&grid, &near, &edges, &random}) {
        const std::vector<double> s = some(*family, 10000);
        hard.insert(hard.end(), s.begin(), s.end());
    }
    check("the exact path alone, a sample", hard, sine_exact);

    std::printf("%s in %.0f s\n", failed ? "FAILED" : "every sine correctly rounded", seconds_since(start));
    return failed ? 1 : 0;
}
