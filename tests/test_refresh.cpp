// The refresh grid's arithmetic, on times given to it rather than read from
// a clock.
#include <gtest/gtest.h>

#include <ctime>

#include "core/refresh.h"

namespace {

constexpr long long ns_per_s = 1000000000LL;

timespec after(const timespec &t, long long ns)
{
    long long total = t.tv_nsec + ns;
    time_t sec = t.tv_sec + static_cast<time_t>(total / ns_per_s);
    total %= ns_per_s;
    if (total < 0) {
        sec -= 1;
        total += ns_per_s;
    }
    return {sec, static_cast<long>(total)};
}

// One period short of a whole second: the first tick falls exactly on
// it, and the later ones carry into tv_sec.
const timespec origin = {5, ns_per_s - refresh_ns};

TEST(RefreshGrid, SeventyTicksASecond)
{
    EXPECT_EQ(refresh_ns, 14285714); // 10^9 / 70
    int ticks = 0;
    timespec t = origin;
    for (int i = 0; i < 100; i++) { // a bound, should the grid stand still
        const timespec due = next_tick(origin, t);
        ASSERT_GT(ns_between(t, due), 0) << "tick " << i;
        if (ns_between(origin, due) > ns_per_s)
            break;
        ticks++;
        t = due;
    }
    EXPECT_EQ(ticks, 70);
}

TEST(RefreshGrid, NextTickIsTheFirstOfTheGridAfterNow)
{
    const long long period = refresh_ns;
    const struct {
        const char *name;
        long long now; // since the origin
        long long tick;
    } cases[] = {
        {"at_the_origin", 0, 1},
        {"just_after_it", 1, 1},
        {"just_before_a_tick", period - 1, 1},
        {"on_a_tick", period, 2},
        {"late_frame_skips_the_tick_it_missed", 2 * period + period / 2, 3},
        {"one_ns_past_a_tick", 7 * period + 1, 8},
        {"an_hour_on", 3600 * ns_per_s, 3600 * ns_per_s / period + 1},
        // A clock behind the origin: still the first tick after now.
        {"just_before_the_origin", -1, 0},
        {"on_a_tick_before_it", -period, 0},
        {"between_two_ticks_before_it", -2 * period - period / 2, -2},
        {"an_hour_behind", -3600 * ns_per_s, -(3600 * ns_per_s / period)}, // not a whole number of ticks
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const timespec due = next_tick(origin, after(origin, c.now));
        EXPECT_GE(due.tv_nsec, 0);
        EXPECT_LT(due.tv_nsec, ns_per_s);
        EXPECT_EQ(ns_between(origin, due), c.tick * period);
    }
}

} // namespace
