// The synthesis of one wave slot, checked to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/waves.h"

namespace {

// An expected entry of a slot's sample table: index is the place in lines[slot], and value must
// match it to the last bit.
struct Sample {
    int index;
    float value;
};

// The first three floats are what setline is given, the next four what must come of them. In the
// example row the period is 108 samples, t is 4320 / 108 = 40, wrap is their product and step is 2
// pi / 108. Rounding can leave the product just off 4320, as the two wrap rows show.
struct WaveCase {
    const char *name;
    float amp, num, wav;
    float period, t, wrap, step;
    Sample samples[6];
};

// Expected values computed independently of the program, rounding to
// single precision at each stored step.
// clang-format off
const WaveCase wave_cases[] = {
    {"example", 50, 5, 2, 108.0f, 40.0f, 4320.0f, 0x1.dc975cp-5f,
     {{0, 0.0f}, {27, 50.0f}, {54, -0x1.1eaf32p-19f}, {81, -50.0f}, {108, 0x1.1eaf32p-18f}, {4319, -0x1.741ae6p+1f}}},
    {"negative_speed", 50, 5, -2, -108.0f, -40.0f, 4320.0f, -0x1.dc975cp-5f,
     {{0, -0.0f}, {27, -50.0f}, {54, 0x1.1eaf32p-19f}, {81, 50.0f}, {108, -0x1.1eaf32p-18f}, {4319, 0x1.741ae6p+1f}}},
    {"frequency_7", 50, 7, 2, 0x1.34924ap+6f, 0x1.bffffep+5f, 4320.0f, 0x1.4d9d26p-4f,
     {{0, 0.0f}, {27, 0x1.439b58p+5f}, {54, -0x1.7c6c3p+5f}, {81, 0x1.ee6d4ep+3f}, {108, 0x1.d63a74p+4f}, {4319, -0x1.045fa2p+2f}}},
    {"speed_3", 50, 5, 3, 162.0f, 0x1.aaaaaap+4f, 4320.0f, 0x1.3dba3ep-5f,
     {{0, 0.0f}, {27, 0x1.5a69p+5f}, {54, 0x1.5a69p+5f}, {81, -0x1.e0d798p-18f}, {108, -0x1.5a6902p+5f}, {4319, -0x1.52656ep+5f}}},
    {"wrap_above_4320", 50, 1, 3.9f, 1053.0f, 0x1.06906ap+2f, 4320.00048828125f, 0x1.870c98p-8f,
     {{0, 0.0f}, {27, 0x1.00a874p+3f}, {54, 0x1.faab34p+3f}, {81, 0x1.73c74cp+4f}, {108, 0x1.e09802p+4f}, {4319, 0x1.dcc492p+4f}}},
    {"wrap_below_4320", 50, 39.5f, 2.4f, 0x1.067b24p+4f, 0x1.075554p+8f, 4319.99951171875f, 0x1.8831ep-2f,
     {{0, 0.0f}, {27, -0x1.3d574cp+5f}, {54, 0x1.825eep+5f}, {81, -0x1.322656p+4f}, {108, -0x1.8fff0ap+4f}, {4319, 0x1.8c10bp+5f}}},
};
// clang-format on

void PrintTo(const WaveCase &w, std::ostream *os)
{
    *os << w.name;
}

// Bitwise equality, so that -0 and +0 differ.
::testing::AssertionResult same_bits(float got, float want)
{
    // Comparing bytes also lets a NaN match a NaN of the same bits, which == would refuse.
    if (std::memcmp(&got, &want, sizeof got) == 0)
        return ::testing::AssertionSuccess();
    // Hexfloat shows the exact value, so a difference in the last bit stays visible where six
    // decimal digits would print alike.
    return ::testing::AssertionFailure() << std::hexfloat << "got " << got << ", want " << want;
}

class WaveSynthesis : public ::testing::TestWithParam<WaveCase> {
protected:
    void SetUp() override
    {
        // The centre goes in before setline, which takes no centre but builds the slot's distances
        // from xpos and ypos.
        xpos[3] = 160.0f;
        ypos[3] = 100.0f;
        const WaveCase &w = GetParam();
        setline(3, w.amp, w.num, 0.0f, w.wav);
    }
};

TEST_P(WaveSynthesis, DerivedValuesToTheBit)
{
    const WaveCase &w = GetParam();
    EXPECT_TRUE(same_bits(phases[3], w.period));
    EXPECT_TRUE(same_bits(table_periods(phases[3]), w.t));
    EXPECT_TRUE(same_bits(phasas[3], w.wrap));
    EXPECT_TRUE(same_bits(angular_step(w.num, w.wav), w.step));
    // With a period of 108, sample 27 is a quarter turn and gives the full 50. Sample 54 is half a
    // turn, where the rounded angle leaves a tiny non-zero value instead of 0.
    for (const Sample &s : w.samples)
        EXPECT_TRUE(same_bits(lines[3][s.index], s.value)) << "sample " << s.index;
}

TEST_P(WaveSynthesis, StoresItsArgumentsBack)
{
    const WaveCase &w = GetParam();
    EXPECT_TRUE(same_bits(amps[3], w.amp));
    EXPECT_TRUE(same_bits(nums[3], w.num));
    EXPECT_TRUE(same_bits(starts[3], 0.0f));
    EXPECT_TRUE(same_bits(wavespeeds[3], w.wav));
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveSynthesis, ::testing::ValuesIn(wave_cases),
                         [](const ::testing::TestParamInfo<WaveCase> &c) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique.
                             return std::string(c.param.name);
                         });

// Waves with the same centre share their distances, whatever else differs.
TEST(WaveSynthesis, DistancesDependOnTheCentreAlone)
{
    // A plain TEST does not run the fixture's SetUp, and the wave tables are globals that keep
    // what earlier tests left, so the centres are set here.
    for (int slot : {3, 4}) {
        xpos[slot] = 160.0f;
        ypos[slot] = 100.0f;
    }
    setline(3, 50, 5, 0, 2);
    setline(4, 120, 39.5f, 0, -2.4f);
    EXPECT_EQ(std::memcmp(dists[3], dists[4], sizeof dists[3]), 0);
    EXPECT_TRUE(same_bits(dists[3][160][100], 0.0f));
    // Three columns and four rows from the centre: sqrt(9 + 16) = 5 exactly.
    EXPECT_TRUE(same_bits(dists[3][163][104], 5.0f));
    EXPECT_TRUE(same_bits(dists[3][0][0], 0x1.795bf8p+7f));     // sqrt(35600)
    EXPECT_TRUE(same_bits(dists[3][319][199], 0x1.769a92p+7f)); // sqrt(35082)
}

TEST(WaveSynthesis, NegativeSpeedNegatesEverySample)
{
    setline(0, 50, 5, 0, 2);
    setline(1, 50, 5, 0, -2);
    for (int n = 0; n < nosamples; n++)
        ASSERT_TRUE(same_bits(lines[1][n], -lines[0][n])) << "sample " << n;
    // The loop would also pass with -0 in slot 0 and +0 in slot 1; this settles which slot holds
    // the negative zero.
    EXPECT_TRUE(std::signbit(lines[1][0]));
}

TEST(WaveSynthesis, StartOffsetShiftsTheSineDown)
{
    // A start of 27 is a quarter of the 108-sample period, so sample 0 takes the value sample 27
    // has without it, and sample 54 that of sample 81.
    setline(0, 50, 5, 27, 2);
    EXPECT_TRUE(same_bits(lines[0][0], 50.0f));
    EXPECT_TRUE(same_bits(lines[0][54], -50.0f));
    EXPECT_TRUE(same_bits(starts[0], 27.0f));
}

TEST(WaveSynthesis, FractionalCentreRoundsTheSquareBeforeTheRoot)
{
    xpos[2] = 160.3f;
    ypos[2] = 100.7f;
    setline(2, 50, 5, 0, 2);
    // 35836.58036... is stored as 35836.582 before the root is taken
    EXPECT_TRUE(same_bits(dists[2][0][0], static_cast<float>(std::sqrt(double(35836.582f)))));
    // The literal fixes the result itself, apart from the square root worked out in the check
    // before.
    EXPECT_TRUE(same_bits(dists[2][0][0], 0x1.7a9c6ep+7f));
}

// Both coordinates of this centre are whole multiples of 2^-17, so the
// squared distance is a whole number of 2^-34 and is summed exactly in
// 64-bit integers; rounded once to float, its float root is the distance.
// Leaving out the rounding of the square changes about one in eight.
TEST(WaveSynthesis, FractionalCentreWholeFieldToTheBit)
{
    const float cx = 160.3f, cy = 100.7f;
    const double unit = 0x1p17;
    const auto cxu = static_cast<long long>(double(cx) * unit);
    const auto cyu = static_cast<long long>(double(cy) * unit);
    // The scaled centre must be whole, or the cast to integer would have dropped a fraction and
    // the sums below would not be exact.
    ASSERT_EQ(double(cxu), double(cx) * unit);
    ASSERT_EQ(double(cyu), double(cy) * unit);
    xpos[2] = cx;
    ypos[2] = cy;
    setline(2, 50, 5, 0, 2);
    int wrong = 0;
    for (long long px = 0; px < scrw; px++)
        for (long long py = 0; py < scrh; py++) {
            // The shift brings the pixel to the centre's unit of 2^-17. Differences stay below
            // 2^25, so the sum of their squares fits easily in 64 bits.
            const long long dx = (px << 17) - cxu;
            const long long dy = (py << 17) - cyu;
            const auto square = static_cast<unsigned long long>(dx * dx + dy * dy);
            // The cast to float is the one rounding of the square; ldexp then only moves the
            // exponent, and the float overload of sqrt rounds the root.
            const float want = std::sqrt(std::ldexp(static_cast<float>(square), -34));
            // wrong++ runs for every mismatch, but only the first five are printed; the total is
            // checked after the loops.
            if (!same_bits(dists[2][px][py], want) && wrong++ < 5)
                ADD_FAILURE() << "column " << px << " row " << py << ": "
                              << same_bits(dists[2][px][py], want).message();
        }
    EXPECT_EQ(wrong, 0) << "distances off";
}

TEST(WaveSynthesis, WholePixelCentreNeverRoundsUpToTheNextInteger)
{
    xpos[4] = 17.0f;
    ypos[4] = 3.0f;
    setline(4, 50, 5, 0, 2);
    for (int rx = 0; rx < scrw; rx++)
        for (int ry = 0; ry < scrh; ry++) {
            // The largest square is 302² + 196² = 129620, so roots stay near 360. There the root
            // of one less than a perfect square lies about 1/720 below the integer, far more than
            // float spacing, so truncation must give the whole part of the true root.
            const long sq = long(rx - 17) * (rx - 17) + long(ry - 3) * (ry - 3);
            const long root = long(std::sqrt(double(sq)));
            ASSERT_EQ(long(dists[4][rx][ry]), root) << rx << "," << ry;
        }
}

// A zero frequency leaves 0 x infinity as wrap length: the wave is built
// silent with an ordinary wrap length instead.
TEST(WaveSynthesis, NonFiniteWrapLengthBuildsASilentWave)
{
    // Each row is amplitude, frequency, speed. A frequency of 1e-40 is not zero, but dividing by
    // it overflows float. The infinite amplitude shows that silence cannot come from multiplying
    // by zero, since infinity times 0 is NaN.
    const float bad[][3] = {{50, 0, 2}, {50, 1e-40f, 2}, {50, INFINITY, 2}, {50, 5, NAN}, {INFINITY, 0, 2}};
    for (const auto &b : bad) {
        setline(5, b[0], b[1], 0, b[2]);
        EXPECT_TRUE(same_bits(phasas[5], 4320.0f)) << b[0] << " " << b[1] << " " << b[2];
        for (int n = 0; n < nosamples; n++)
            ASSERT_TRUE(same_bits(lines[5][n], 0.0f)) << "sample " << n;
    }
}

TEST(TableBuild, BuildsEnteredSlotsAndResetsTenOffsets)
{
    // Cleared first, so that a slot build_tables leaves alone reads 0 and cannot pass on values
    // from an earlier test.
    std::memset(lines, 0, sizeof lines);
    std::memset(phasas, 0, sizeof phasas);
    nolines = 2;
    for (int i = 0; i < 2; i++) {
        amps[i] = 50;
        nums[i] = 5;
        wavespeeds[i] = 2;
        starts[i] = 0;
    }
    // Any non-zero marker would do: it tells the offsets reset_phases clears from those it leaves.
    for (int &v : x)
        v = 7;
    build_tables();
    reset_phases();
    EXPECT_EQ(phasas[1], 4320.0f);
    EXPECT_EQ(lines[1][27], 50.0f);
    EXPECT_EQ(phasas[2], 0.0f); // not built
    for (int i = 0; i < movingwaves; i++)
        EXPECT_EQ(x[i], 0);
    for (int i = movingwaves; i < maxwaves; i++)
        EXPECT_EQ(x[i], 7); // only ten slots are reset
}

TEST(TableBuild, CountOfZeroOrLessBuildsNothing)
{
    std::memset(phasas, 0, sizeof phasas);
    // The last count is the smallest int, written as a subtraction because 2147483648 does not fit
    // in an int before the minus is applied.
    for (int n : {0, -1, -2147483647 - 1}) {
        nolines = n;
        build_tables();
        EXPECT_EQ(phasas[0], 0.0f);
    }
}

TEST(Truncation, TowardZeroAndDefinedEverywhere)
{
    // The rows on either side of each limit matter most: 2147483647.9 still truncates into range,
    // while 2147483648.0 is the first to be held at the limit. A plain cast of an out-of-range
    // value or NaN is undefined in C++.
    const struct {
        double in;
        int out;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {4318.5, 4318},
        {2147483647.9, 2147483647},
        {2147483648.0, 2147483647},
        {-2147483648.9, -2147483647 - 1},
        {-1e300, -2147483647 - 1},
        {INFINITY, 2147483647},
        {-INFINITY, -2147483647 - 1},
        {NAN, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trunc_int(c.in), c.out) << c.in;
}

} // namespace
