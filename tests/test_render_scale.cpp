// The X server's scaling transform: every screen pixel of an axis in its
// own block, as RENDER's nearest filter computes it (pixman's 16.16
// arithmetic) and as the exact line the transform stands for, where the
// set-up takes the server's scaling; and the factors every screen up to 8K
// gives are among those.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "x11/render_scale.h"

namespace {

// pixman's nearest sample along one axis: the first pixel's position from
// the transform (rounded to 16.16), then the step added pixel by pixel,
// less 1/65536 so that a half rounds down.
int64_t server_source_pixel(ScaleStep s, int64_t i)
{
    const int64_t first =
        (static_cast<int64_t>(s.step) * 32768 + static_cast<int64_t>(s.offset) * 65536 + 32768) >> 16;
    const int64_t at = first - 1 + i * s.step;
    return at >= 0 ? at / 65536 : -1;
}

// Where the transform puts screen pixel i's centre, in source pixels.
double exact_source(ScaleStep s, int64_t i)
{
    return ((static_cast<double>(i) + 0.5) * s.step + s.offset) / 65536.0;
}

} // namespace

TEST(ScaleStep, EveryPixelInItsBlockWhereTaken)
{
    for (const int n : {320, 200}) {
        for (int k = 1; k <= 40; k++) {
            ScaleStep s{};
            if (!exact_scale_step(k, n, &s))
                continue;
            for (int64_t i = 0; i < int64_t{n} * k; i++) {
                const int64_t block = i / k;
                ASSERT_EQ(server_source_pixel(s, i), block) << "k " << k << ", n " << n << ", pixel " << i;
                // With an eighth of a screen pixel to spare on both sides.
                const double within = (exact_source(s, i) - static_cast<double>(block)) * k;
                ASSERT_GE(within, 0.125) << "k " << k << ", n " << n << ", pixel " << i;
                ASSERT_LE(within, k - 0.125) << "k " << k << ", n " << n << ", pixel " << i;
            }
        }
    }
}

TEST(ScaleStep, TakenForEveryFactorUpTo8K)
{
    // Full screen at 7680 x 4320 is 21 x 21 (24 x 21 would not fit
    // down); 4:3 there is 18 x 21; a --scale is at most 16 x 19.
    for (int k = 1; k <= 22; k++) {
        ScaleStep s{};
        EXPECT_TRUE(exact_scale_step(k, 320, &s)) << "across, k " << k;
        EXPECT_TRUE(exact_scale_step(k, 200, &s)) << "down, k " << k;
    }
}

TEST(ScaleStep, RefusedWhereNoStepFits)
{
    // At 23 the 16.16 step's error over 7360 pixels eats every margin.
    ScaleStep s{};
    EXPECT_FALSE(exact_scale_step(23, 320, &s));
}
