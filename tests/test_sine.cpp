// The program's sine against MPFR's correctly rounded one, on the
// arguments most likely to catch a fault: those the synthesis forms, those
// next to multiples of pi/2, every binade's edges, random doubles of every
// binade, and known hard-to-round ones that only the exact path decides.
// make test-sine runs the full sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <thread>

#include "core/arithmetic_check.h"
#include "core/sine.h"
#include "core/sine_exact.h"
#include "sine_cases.h"

namespace {

int threads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n < 6 ? n : 6);
}

// Each path's answer where it decides, else the reference: so that a path
// that decides wrongly is caught, whatever the later ones do.
double first_where_decided(double x)
{
    double s;
    return sine_first(x, s) ? s : reference_sine(x);
}

double quick_where_decided(double x)
{
    double s;
    return sine_quick(x, s) ? s : reference_sine(x);
}

// The exact path at most this deep, so that one that never decides fails
// on its first argument within milliseconds: every argument here is
// decided at 128 or 256 bits.
constexpr int exact_bits = 256;

double exact_within_bound(double x)
{
    double s;
    return sine_exact_within(x, exact_bits, s) ? s : std::numeric_limits<double>::quiet_NaN();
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
    {"random", random_sample},       {"hard_to_round", hard_to_round},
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

TEST_P(SineAgainstMpfr, FirstPathRightWhereverItDecides)
{
    EXPECT_TRUE(all_correct(GetParam().make(), first_where_decided));
}

TEST_P(SineAgainstMpfr, QuickPathRightWhereverItDecides)
{
    EXPECT_TRUE(all_correct(GetParam().make(), quick_where_decided));
}

INSTANTIATE_TEST_SUITE_P(Families, SineAgainstMpfr, ::testing::ValuesIn(families),
                         [](const ::testing::TestParamInfo<Family> &i) { return std::string(i.param.name); });

// The slow path on its own, on a sample of each family (it takes up to a
// third of a millisecond an argument), each argument at most exact_bits
// deep: NaN is an argument it has not decided by then.
TEST(SineExact, CorrectlyRoundedAlone)
{
    for (const Family &f : families) {
        const std::vector<double> all = f.make();
        std::vector<double> some;
        for (size_t i = 0; i < all.size(); i += all.size() / 1500 + 1)
            some.push_back(all[i]);
        EXPECT_TRUE(all_correct(some, exact_within_bound))
            << f.name << " (nan: undecided at " << exact_bits << " bits)";
    }
}

// The hard-to-round doubles really reach the exact path: neither faster
// path decides them.
TEST(SineExact, HardToRoundPastTheFasterPaths)
{
    for (const double x : hard_to_round()) {
        double s;
        EXPECT_FALSE(sine_first(x, s)) << std::hexfloat << x;
        EXPECT_FALSE(sine_quick(x, s)) << std::hexfloat << x;
    }
}

// Doubles whose sine lies 0.6 to 0.9 of the first path's error bound
// (2^-65 of the sine) from a midpoint between doubles, found by drawing
// random arguments and measuring with MPFR: the sine directly, the cosine
// after Cody-Waite and a Payne-Hanek reduction. The first path's own
// error measured below 2^-67.9 of the sine (on 1.5 million random
// arguments), so a first path whose test took a smaller bound than the one
// it derived would decide these; it must leave them to the quick path.
TEST(SineFirst, RefusesWithinItsBoundOfAMidpoint)
{
    for (const double x :
         {0x1.d2cab40838088p-2, 0x1.8f68f2322dddp-3, -0x1.3ceea5eead54bp-1, 0x1.184c82946c33ap+1,
          0x1.b5b74eb33515cp+0, -0x1.0e542f6cb8e8ap+0, 0x1.97819dca5b868p+39, 0x1.3481fc0f18c0fp+38}) {
        const double distance = midpoint_distance(x) / 0x1p-65;
        EXPECT_TRUE(distance > 0.6 && distance < 0.9)
            << std::hexfloat << x << ": " << std::defaultfloat << distance;
        double s;
        EXPECT_FALSE(sine_first(x, s))
            << std::hexfloat << x << " decided, " << std::defaultfloat << distance << " of the bound away";
        EXPECT_EQ(bits_of(sine(x)), bits_of(reference_sine(x))) << std::hexfloat << x;
    }
}

// The rounding test on made-up double-doubles: hi, lo as a fraction of the
// half gap on lo's side (below a power of two the gap is half as wide), and
// the error in the same units. ulp(1) = 2^-52, ulp(1.5) = 2^-52.
TEST(SineRounding, DecidesOnlyWithinHalfTheGap)
{
    const struct {
        double hi, lo, err;
        bool rounds;
    } cases[] = {
        {1.0, -0.45 * 0x1p-53, 0.0, true},           // below 1 the half gap is 2^-54
        {1.0, -0.55 * 0x1p-53, 0.0, false},          // past it: rounds to 1 - 2^-53
        {1.0, -0.3 * 0x1p-53, 0.3 * 0x1p-53, false}, // within err of past it
        {1.0, 0.9 * 0x1p-53, 0.0, true},             // above 1 the half gap is 2^-53
        {1.0, 1.1 * 0x1p-53, 0.0, false},
        {1.0, 0.0, 0.55 * 0x1p-53, false}, // err alone reaches below the half gap
        {1.0, 0.0, 0.45 * 0x1p-53, true},
        {-0.5, 0.55 * 0x1p-54, 0.0, false}, // the same toward zero, negative
        {-0.5, 0.45 * 0x1p-54, 0.0, true},
        {-0.5, -0.9 * 0x1p-54, 0.0, true},
        {0x1p-500, -0.55 * 0x1p-553, 0.0, false},
        {1.5, -0.9 * 0x1p-53, 0.0, true}, // not a power of two: the whole half gap
        {1.5, -1.1 * 0x1p-53, 0.0, false},
        {0x1.fffffffffffffp-1, 0.9 * 0x1p-54, 0.0, true}, // just below 1, toward it
    };
    for (const auto &c : cases)
        EXPECT_EQ(sine_rounds_to_hi(c.hi, c.lo, c.err), c.rounds)
            << std::hexfloat << c.hi << " + " << c.lo << " within " << c.err;
}

// The start-up check passes in this build, and says nothing then (the
// cross builds run it on arm64, armhf and i386's x87).
TEST(Sine, ArithmeticSoundInThisBuild)
{
    std::FILE *err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(arithmetic_sound(err));
    EXPECT_EQ(std::ftell(err), 0L);
    std::fclose(err);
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
// small) is twice it, 2^-59.89 away; below 2^19 (Cody-Waite), the closest
// is 6411027962775774 x 2^-47, 2^-60.49 from 29 pi/2, and twice it for pi.
// Each binade's own closest double, even where no convergent lies in it
// ([2^69, 2^70): 0x1.1a209b98a791fp+69, 2^-55.85 from a multiple of pi/2).
// The quick path still decides at each.
TEST(SineReduction, ClosestDoublesToMultiplesOfHalfPi)
{
    const std::vector<Closest> half = closest_to_multiples(1), whole = closest_to_multiples(2);
    EXPECT_EQ(closest_of(half).x, std::ldexp(6381956970095103.0, 797));
    EXPECT_NEAR(std::log2(closest_of(half).distance), -60.89, 0.01);
    EXPECT_EQ(closest_of(whole).x, std::ldexp(6381956970095103.0, 798));
    EXPECT_NEAR(std::log2(closest_of(whole).distance), -59.89, 0.01);
    EXPECT_EQ(half.size(), size_t(1025));  // from [1/2, 1), the first binade with a multiple in it
    EXPECT_EQ(whole.size(), size_t(1024)); // from [1, 2)
    for (const Closest &c : half)
        if (c.x >= 0x1p69 && c.x < 0x1p70) {
            EXPECT_EQ(c.x, 0x1.1a209b98a791fp+69);
            EXPECT_NEAR(std::log2(c.distance), -55.85, 0.01);
        }
    for (const int halves : {1, 2}) {
        std::vector<Closest> below;
        for (const Closest &c : halves == 1 ? half : whole)
            if (c.x < 0x1p19)
                below.push_back(c);
        EXPECT_EQ(closest_of(below).x, std::ldexp(6411027962775774.0, -48 + halves));
        EXPECT_NEAR(std::log2(closest_of(below).distance), -61.49 + halves, 0.01);
    }
    int undecided = 0;
    for (const std::vector<Closest> *found : {&half, &whole})
        for (const Closest &c : *found) {
            double s;
            undecided += !sine_quick(c.x, s);
        }
    EXPECT_EQ(undecided, 0);
}

} // namespace
