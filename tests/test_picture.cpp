// The picture's arithmetic: phase advance, fold, pixel sum, colour.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "core/picture.h"
#include "core/waves.h"
#include "support.h"

namespace {

// A clean wave table for each test.
class WaveTable : public ::testing::Test {
protected:
    // The tables are globals that outlive a test, so both aliases of this fixture start each test
    // from zeroed ones. The tests below lean on that: they set the slots they use and take phase
    // offsets and distances they leave alone to be 0.
    void SetUp() override
    {
        zero_wave_table();
    }
};

struct AdvanceCase {
    float speed, wrap;
    std::vector<int> offsets; // after the first advances, starting from 0
};

using PhaseAdvance = WaveTable;

// The first row shows the wrap. From 0, a positive speed puts the offset at the wrap length
// itself, 4320, not at 4318, and the next advance subtracts the speed. Each result is cut to an
// int before the next step, so 0.5 from 0 gives -0.5, cut to 0, and the wave stands still.
TEST_F(PhaseAdvance, OffsetSequences)
{
    const AdvanceCase cases[] = {
        {2.0f, 4320.0f, {4320, 4318, 4316}},
        {1.5f, 4320.0f, {4320, 4318, 4316}},
        {-7.0f, 4320.0f, {7, 14, 21}},
        {0.5f, 4320.0f, {0, 0, 0}},
        {-0.5f, 4320.0f, {0, 0, 0}},
        {0.0f, 0.0f, {0, 0, 0}}, // a slot that holds no wave
        {1.0f, 4319.99951171875f, {4319, 4318, 4317}},
        {NAN, 4320.0f, {0, 0, 0}},
        {INFINITY, 4320.0f, {4320, 4320, 4320}},
    };
    const int ncases = int(sizeof cases / sizeof cases[0]);
    // Each case takes the slot of its own index, and slots from movingwaves on do not advance, so
    // a case placed there would fail whatever its speed.
    ASSERT_LE(ncases, movingwaves);
    for (int i = 0; i < ncases; i++) {
        wavespeeds[i] = cases[i].speed;
        phasas[i] = cases[i].wrap;
    }
    for (size_t step = 0; step < 3; step++) {
        advance_phases();
        for (int i = 0; i < ncases; i++)
            EXPECT_EQ(x[i], cases[i].offsets[step]) << "speed " << cases[i].speed << " step " << step;
    }
}

// Whole cycles: each speed's offsets come back round to where they began.
TEST_F(PhaseAdvance, FullCycles)
{
    wavespeeds[0] = 2.0f;
    wavespeeds[1] = 1.5f;
    wavespeeds[2] = -7.0f;
    for (int i = 0; i < 3; i++)
        phasas[i] = 4320.0f;
    std::vector<int> seen[3];
    // An entry n holds the offset after n + 1 advances. Speed 2 runs through 2161 values from 4320
    // down to 0, so 2200 advances reach into its second cycle.
    for (int n = 0; n < 2200; n++) {
        advance_phases();
        for (int i = 0; i < 3; i++)
            seen[i].push_back(x[i]);
    }
    // speed 2: 4320, 4318, ..., 2, 0, 4320
    EXPECT_EQ(seen[0][2159], 2);
    EXPECT_EQ(seen[0][2160], 0);
    EXPECT_EQ(seen[0][2161], 4320);
    // speed 1.5 steps by 2 while above 0, as 4318.5 truncates to 4318
    EXPECT_EQ(seen[1][2160], 0);
    EXPECT_EQ(seen[1][2161], 4320);
    // speed -7: 7, 14, ..., 4319, then 4326 - 4320 = 6, 13
    EXPECT_EQ(seen[2][616], 4319);
    EXPECT_EQ(seen[2][617], 6);
    EXPECT_EQ(seen[2][618], 13);
}

TEST_F(PhaseAdvance, SlotsTenToFourteenStandStill)
{
    // Every slot gets the same speed and wrap, so a difference in the offsets can come from the
    // slot number alone.
    for (int i = 0; i < maxwaves; i++) {
        wavespeeds[i] = 3.0f;
        phasas[i] = 4320.0f;
    }
    advance_phases();
    EXPECT_EQ(x[movingwaves - 1], 4320);
    for (int i = movingwaves; i < maxwaves; i++)
        EXPECT_EQ(x[i], 0);
}

TEST(Fold, IntoTheTableByTheWrapLength)
{
    // These are the floats next to 4320 on either side, so one step in the wrap length decides
    // whether 4320 folds to 0 or stays.
    const float below = 4319.99951171875f, above = 4320.00048828125f;
    const struct {
        int c;
        float w;
        int out;
    } cases[] = {
        {0, 4320, 0},        {4319, 4320, 4319},  {4320, 4320, 4320}, {4321, 4320, 1},
        {8640, 4320, 4320},  {8641, 4320, 1},     {12961, 4320, 1},   {17281, 4320, 1},
        {30240, 4320, 4320}, {30241, 4320, 4321}, {4320, below, 0},   {4319, below, 4319},
        {4321, above, 0},    {4320, above, 4320}, {-5, 4320, -5},     {INT_MAX, 4320, 2147457727},
    };
    // The wrap length comes off while the index is above it, six times at most: 30241 - 6 * 4320 =
    // 4321 is left over the limit, and a negative index passes unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(fold_index(c.c, c.w), c.out) << c.c << " by " << c.w;
}

using PixelSum = WaveTable;

// Two waves whose samples at pixel (0, 0) are given: truncated per wave,
// and defined for samples that are not finite or leave the int range.
TEST_F(PixelSum, TruncatesAfterEveryWave)
{
    // Order matters, as the running sum is cut after each wave: 1.5 then -0.6 gives 1, then 0.4,
    // so 0; the other way round gives 0, then 1.5, so 1. A sum that is not a number becomes 0, so
    // a NaN in second place wipes out the 5 before it.
    const struct {
        float first, second;
        int ht;
    } cases[] = {
        {0.6f, 0.6f, 0},
        {1.5f, -0.6f, 0},
        {-0.6f, 1.5f, 1},
        {-1.5f, 0.6f, 0},
        {50.0f, 50.0f, 100},
        {INFINITY, 1.0f, INT_MAX},
        {-INFINITY, -1.0f, INT_MIN},
        {NAN, 5.0f, 5},
        {5.0f, NAN, 0},
        {3e9f, 3e9f, INT_MAX},
    };
    nolines = 2;
    phasas[0] = phasas[1] = 4320.0f;
    for (const auto &c : cases) {
        lines[0][0] = c.first;
        lines[1][0] = c.second;
        EXPECT_EQ(pixel_sum(0, 0), c.ht) << c.first << " then " << c.second;
    }
}

TEST_F(PixelSum, ReadsTheSampleAtOffsetPlusDistance)
{
    nolines = 1;
    phasas[0] = 4320.0f;
    // Samples repeat every 100 entries, so the sum tells which entry was read. The distance 25.9
    // would give 26 if the index were rounded instead of cut.
    for (int n = 0; n < nosamples; n++)
        lines[0][n] = float(n % 100);
    x[0] = 4000;
    dists[0][7][9] = 25.9f;  // 4025 -> sample 25
    dists[0][8][9] = 400.5f; // 4400 -> folds to 80
    EXPECT_EQ(pixel_sum(7, 9), 25);
    EXPECT_EQ(pixel_sum(8, 9), 80);
}

// Indices the fold leaves outside the table, and values that are not
// numbers, read entry 0 and stay defined.
TEST_F(PixelSum, OutsideTheTableReadsEntryZero)
{
    nolines = 1;
    phasas[0] = 4320.0f;
    lines[0][0] = 7.0f;
    // A different value in entry 4319 shows up an index clamped to the table's end, which would
    // read 3 and not 7.
    lines[0][4319] = 3.0f;
    // 31000 stays outside even after folding: 31000 - 6 * 4320 = 5080.
    const float far[] = {4320.0f, 31000.0f, NAN, INFINITY, 3e9f};
    for (float d : far) {
        dists[0][1][1] = d;
        EXPECT_EQ(pixel_sum(1, 1), 7) << d;
    }
}

TEST_F(PixelSum, NoWavesGivesMiddleGrey)
{
    // A negative count adds no wave, just as zero does, and the empty sum 0 maps to entry 128.
    for (int n : {0, -3}) {
        nolines = n;
        EXPECT_EQ(colour_index(pixel_sum(100, 100)), 128);
    }
}

TEST(Colour, OnlyTheLowEightBitsSelectTheEntry)
{
    // The entry is the sum plus 128, modulo 256: 172 + 128 = 300, which leaves 44.
    const struct {
        int ht, entry;
    } cases[] = {
        {-128, 0},   {0, 128},  {126, 254},     {127, 255},     {128, 0},
        {-129, 255}, {172, 44}, {INT_MAX, 127}, {INT_MIN, 128},
    };
    for (const auto &c : cases)
        EXPECT_EQ(colour_index(c.ht) & 0xff, c.entry) << c.ht;
    // The index comes back unmasked, so a caller has to keep the low eight bits itself before
    // using it as a palette entry.
    EXPECT_EQ(colour_index(-129), -1);
    EXPECT_EQ(colour_index(128), 256);
}

} // namespace
