// The flash check, on wave sets on both sides of the limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/dialogue.h"
#include "core/flash.h"
#include "core/render.h"
#include "core/waves.h"
#include "flash_cases.h"
#include "support.h"

namespace {

// The waves as the dialogue stores the answers, ready to draw.
void enter(const std::string &answers)
{
    zero_wave_table();
    FILE *in = open_bytes(answers.data(), answers.size());
    FILE *quiet = tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(quiet, nullptr);
    dialogue(in, quiet, quiet);
    fclose(in);
    fclose(quiet);
    build_tables();
    reset_phases();
    prepare_render();
}

TEST(FlashCheck, TableOfWaveSets)
{
    for (const FlashCase &c : flash_cases) {
        enter(c.answers);
        const Flashing f = flash_check();
        EXPECT_EQ(f.flashes, c.flashes) << c.answers << ": rate " << f.rate << ", area " << f.area;
        // The rate says the same as the verdict: more than three a second.
        EXPECT_EQ(f.rate > 3.0, c.flashes) << c.answers << ": rate " << f.rate;
    }
}

// Rates and areas the words on the page and the terminal are made from.
TEST(FlashCheck, RateAndArea)
{
    const struct {
        const char *answers;
        double rate, least_area, most_area;
    } cases[] = {
        {"1 50 11 1.5 160 100", 5.0, 0.99, 1.0},
        {"1 200 5 1 160 100", 6.0, 0.99, 1.0},
        {"2 100 1 1 160 100 12 20 1 160 100", 5.5, 0.5, 0.9},
        {"1 50 135 1 160 100", 0.0, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        enter(c.answers);
        const Flashing f = flash_check();
        EXPECT_EQ(f.rate, c.rate) << c.answers;
        EXPECT_GE(f.area, c.least_area) << c.answers;
        EXPECT_LE(f.area, c.most_area) << c.answers;
    }
}

// The check renders frames ahead; the picture must still start where it was.
TEST(FlashCheck, LeavesThePhaseOffsets)
{
    enter("3 50 11 1.5 160 100 40 7 -3 20 20 30 2 2 300 180");
    x[1] = 1234;
    int before[maxwaves];
    std::memcpy(before, x, sizeof before);
    flash_check();
    EXPECT_EQ(std::memcmp(before, x, sizeof before), 0);
}

} // namespace
