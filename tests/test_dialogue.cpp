// What the dialogue stores in the wave table for a given input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/dialogue.h"
#include "core/waves.h"
#include "support.h"

namespace {

// Runs the wave dialogue on typed input held in memory and checks the wave table it leaves in the
// globals, along with its prompts and warnings. Each test passes a string to run_dialogue, which
// resets those globals, then reads the table directly or compares the captured text. The table is
// shared, so a later run overwrites what an earlier one stored.
struct Captured {
    std::string out, err;
};

Captured run_dialogue(const std::string &input)
{
    zero_wave_table();
    FILE *in = open_bytes(input.data(), input.size());
    char *outbuf = nullptr, *errbuf = nullptr;
    size_t outlen = 0, errlen = 0;
    FILE *out = open_capture(&outbuf, &outlen);
    FILE *err = open_capture(&errbuf, &errlen);
    dialogue(in, out, err);
    fclose(in);
    // Closing comes before reading: only then are the buffer pointers and lengths sure to be
    // final. The strings copy the bytes, so the buffers can be freed afterwards.
    close_capture(out, &outbuf, &outlen);
    close_capture(err, &errbuf, &errlen);
    Captured r{std::string(outbuf, outlen), std::string(errbuf, errlen)};
    free(outbuf);
    free(errbuf);
    return r;
}

TEST(Dialogue, OneLineGivesTheSameTableAsOneAnswerALine)
{
    run_dialogue("1 50 5 2 160 100");
    // Copied out now, because the next run zeroes the table.
    const float one_line[] = {amps[0], nums[0], wavespeeds[0], xpos[0], ypos[0]};
    run_dialogue("1\n50\n\n5\n  2\n160\n100\n");
    const float per_line[] = {amps[0], nums[0], wavespeeds[0], xpos[0], ypos[0]};
    EXPECT_EQ(nolines, 1);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(one_line[i], per_line[i]);
    EXPECT_EQ(amps[0], 50.0f);
    EXPECT_EQ(ypos[0], 100.0f);
}

TEST(Dialogue, ZeroSpeedBecomesOne)
{
    const struct {
        const char *typed;
        float stored;
    } cases[] = {{"0", 1.0f}, {"0.0", 1.0f}, {"-0", 1.0f}, {"0.001", 0.001f}, {"-3", -3.0f}, {"x", 1.0f}};
    for (const auto &c : cases) {
        run_dialogue(std::string("1 50 5 ") + c.typed + " 160 100");
        EXPECT_EQ(wavespeeds[0], c.stored) << c.typed;
        EXPECT_EQ(std::signbit(wavespeeds[0]), std::signbit(c.stored)) << c.typed;
    }
    // NaN stands apart from the cases above, since it never compares equal, even to itself.
    run_dialogue("1 50 5 nan 160 100");
    EXPECT_TRUE(std::isnan(wavespeeds[0]));
}

TEST(Dialogue, FailedConversionLeavesZerosForTheRest)
{
    // The count reads as 2 and stops at "x", which then fails as the first amplitude. The numbers
    // after it are not used; speeds still turn from 0 into 1.
    run_dialogue("2x 50 5 2 160 100");
    EXPECT_EQ(nolines, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(amps[i], 0.0f);
        EXPECT_EQ(nums[i], 0.0f);
        EXPECT_EQ(wavespeeds[i], 1.0f);
        EXPECT_EQ(xpos[i], 0.0f);
    }
    run_dialogue("1 50 five 2 160 100");
    EXPECT_EQ(amps[0], 50.0f);
    EXPECT_EQ(nums[0], 0.0f);
    EXPECT_EQ(ypos[0], 0.0f);
}

TEST(Dialogue, CountAboveFifteenAsksFifteenAndSaysSo)
{
    const Captured r = run_dialogue("20");
    EXPECT_EQ(nolines, maxwaves);
    EXPECT_NE(r.out.find("wave number : 15\n"), std::string::npos);
    EXPECT_EQ(r.out.find("wave number : 16\n"), std::string::npos);
    EXPECT_EQ(r.err, "ripples: at most 15 waves can be shown; asking for 15\n");
}

// Wrapped to 32 bits, 4294967297 and -4294967295 would both become 1. Saturated, the first is then
// capped to 15, while the second stays at the lowest int.
TEST(Dialogue, CountsBeyondTheIntRangeSaturate)
{
    const struct {
        const char *typed;
        int count;
    } cases[] = {{"2147483647", 15},
                 {"4294967297", 15},
                 {"99999999999999999999", 15},
                 {"-4294967295", -2147483647 - 1},
                 {"+3", 3},
                 {"007", 7}};
    for (const auto &c : cases) {
        run_dialogue(c.typed);
        EXPECT_EQ(nolines, c.count) << c.typed;
    }
}

TEST(Dialogue, CountOfZeroOrLessAsksNothingMore)
{
    for (const char *typed : {"0", "-4", "", "abc"}) {
        const Captured r = run_dialogue(typed);
        EXPECT_EQ(r.out, "How many waves would you like ? ") << typed;
        // Not an exact zero, as "-4" may leave a negative count.
        EXPECT_LE(nolines, 0) << typed;
        EXPECT_EQ(r.err, "");
    }
}

TEST(Dialogue, InfinitiesAndExponentsAsTheLibraryReadsThem)
{
    // Single precision ends near 3.4e38, so 1e39 becomes infinity and -1e50 its negative.
    run_dialogue("1 inf -1e50 1e-50 1e39 -inf");
    EXPECT_EQ(amps[0], INFINITY);
    EXPECT_EQ(nums[0], -INFINITY);
    EXPECT_EQ(wavespeeds[0], 1.0f); // 1e-50 is zero in single precision
    EXPECT_EQ(xpos[0], INFINITY);
    EXPECT_EQ(ypos[0], -INFINITY);
}

} // namespace
