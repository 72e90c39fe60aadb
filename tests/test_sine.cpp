// The program's sine against MPFR's correctly rounded one, on the
// arguments most likely to catch a fault: those the synthesis forms, those
// next to multiples of pi/2, every binade's edges and random doubles of
// every binade. make test-sine runs the full sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <thread>

#include "sine.h"
#include "sine_cases.h"
#include "sine_exact.h"

namespace {

int threads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n < 6 ? n : 6);
}

// The quick path's answer where it decides, else the reference: so that a
// quick path that decides wrongly is caught, whatever sine_exact does.
double quick_where_decided(double x)
{
    double s;
    return sine_quick(x, s) ? s : reference_sine(x);
}

::testing::AssertionResult all_correct(const std::vector<double> &args, double (*f)(double))
{
    const std::vector<double> bad = mismatches(args, f, threads());
    if (bad.empty())
        return ::testing::AssertionSuccess();
    std::ostringstream say;
    say << std::hexfloat << bad.size() << " of " << args.size() << " wrong, such as";
    for (size_t i = 0; i < bad.size() && i < 5; i++)
        say << " sin(" << bad[i] << ") = " << f(bad[i]) << " not " << reference_sine(bad[i]) << ";";
    return ::testing::AssertionFailure() << say.str();
}

struct Family {
    const char *name;
    std::vector<double> (*make)();
};

// Every 37th pair of frequency 0.5 .. 50 and speed -20 .. 20 (steps of 0.5).
std::vector<double> synthesis_sample()
{
    const std::vector<float> f = halves(0.5f, 50.0f), s = halves(-20.0f, 20.0f);
    std::vector<double> args;
    size_t n = 0;
    for (const float fi : f)
        for (const float si : s)
            if (n++ % 37 == 0) {
                const std::vector<double> a = synthesis_arguments({fi}, {si});
                args.insert(args.end(), a.begin(), a.end());
            }
    return args;
}

// Small multiples, then multiples spread over the whole range.
std::vector<double> near_multiples_sample()
{
    std::vector<double> n;
    for (int i = 1; i <= 3000; i++)
        n.push_back(i);
    for (double big = 3001; big < 1e307; big *= 1.37)
        n.push_back(std::floor(big));
    return near_multiples(n, 3);
}

// Each binade's closest double to a multiple of pi/2 and to one of pi,
// and two doubles either side.
std::vector<double> closest_sample()
{
    std::vector<double> args;
    for (const int halves : {1, 2})
        for (const Closest &c : closest_to_multiples(halves))
            for (int j = -2; j <= 2; j++) {
                args.push_back(ulps_away(c.x, j));
                args.push_back(-ulps_away(c.x, j));
            }
    return args;
}

std::vector<double> random_sample()
{
    return random_per_binade(100, 19);
}

const Family families[] = {
    {"synthesis", synthesis_sample}, {"near_multiples", near_multiples_sample},
    {"closest", closest_sample},     {"binade_edges", binade_edges},
    {"random", random_sample},
};

void PrintTo(const Family &f, std::ostream *os)
{
    *os << f.name;
}

class SineAgainstMpfr : public ::testing::TestWithParam<Family> {};

TEST_P(SineAgainstMpfr, EveryArgumentCorrectlyRounded)
{
    EXPECT_TRUE(all_correct(GetParam().make(), sine));
}

TEST_P(SineAgainstMpfr, QuickPathRightWhereverItDecides)
{
    EXPECT_TRUE(all_correct(GetParam().make(), quick_where_decided));
}

INSTANTIATE_TEST_SUITE_P(Families, SineAgainstMpfr, ::testing::ValuesIn(families),
                         [](const ::testing::TestParamInfo<Family> &i) { return std::string(i.param.name); });

// The slow path on its own, on a sample of each family (it takes up to a
// third of a millisecond an argument).
TEST(SineExact, CorrectlyRoundedAlone)
{
    for (const Family &f : families) {
        const std::vector<double> all = f.make();
        std::vector<double> some;
        for (size_t i = 0; i < all.size(); i += all.size() / 1500 + 1)
            some.push_back(all[i]);
        EXPECT_TRUE(all_correct(some, sine_exact)) << f.name;
    }
}

TEST(Sine, NotANumberForNaNAndInfinities)
{
    for (double (*f)(double) : {sine, sine_exact})
        for (const double x : {std::numeric_limits<double>::quiet_NaN(), double(INFINITY), -double(INFINITY)})
            EXPECT_TRUE(std::isnan(f(x))) << x;
}

TEST(Sine, KeepsTheSignOfZero)
{
    for (double (*f)(double) : {sine, sine_exact}) {
        EXPECT_EQ(bits_of(f(0.0)), bits_of(0.0));
        EXPECT_EQ(bits_of(f(-0.0)), bits_of(-0.0));
    }
}

Closest closest_of(const std::vector<Closest> &found)
{
    Closest worst = found[0];
    for (const Closest &c : found)
        if (c.distance < worst.distance)
            worst = c;
    return worst;
}

// The reduction's worst cases, as sine.cpp states them: the double closest
// to a multiple of pi/2 is 6381956970095103 x 2^797, 2^-60.89 away (an odd
// multiple), and the closest to a multiple of pi (where the sine is that
// small) is twice it, 2^-59.89 away; the quick path still decides at every
// binade's closest double.
TEST(SineReduction, ClosestDoublesToMultiplesOfHalfPi)
{
    const std::vector<Closest> half = closest_to_multiples(1), whole = closest_to_multiples(2);
    ASSERT_GT(half.size(), size_t(1000)); // a binade with no multiple nearer than 0 has none
    EXPECT_EQ(closest_of(half).x, std::ldexp(6381956970095103.0, 797));
    EXPECT_NEAR(std::log2(closest_of(half).distance), -60.89, 0.01);
    EXPECT_EQ(closest_of(whole).x, std::ldexp(6381956970095103.0, 798));
    EXPECT_NEAR(std::log2(closest_of(whole).distance), -59.89, 0.01);
    int undecided = 0;
    for (const std::vector<Closest> *found : {&half, &whole})
        for (const Closest &c : *found) {
            double s;
            undecided += !sine_quick(c.x, s);
        }
    EXPECT_EQ(undecided, 0);
}

} // namespace
