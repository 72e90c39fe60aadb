// The monitor the picture goes on, from the monitors a server lists: the
// pointer's at the monitors' edges and in the gaps between them, the
// primary otherwise, with monitors of no size among them; and the one a
// window straddling two is refitted to.
#include <gtest/gtest.h>

#include <vector>

#include "x11/monitors.h"

namespace {

// 1920x1080 lower down on the left, 2560x1440 on the right, leaving a
// gap above the left one; the right one primary, though listed second.
const Area left = {0, 360, 1920, 1080}, right = {1920, 0, 2560, 1440};
const std::vector<ListedMonitor> two = {{left, false}, {right, true}};
const std::vector<ListedMonitor> with_empty = {{{0, 0, 0, 0}, false}, {left, false}, {right, true}};
const std::vector<ListedMonitor> none_sized = {{{0, 0, 0, 0}, true}};

struct Case {
    const char *what;
    const std::vector<ListedMonitor> *listed;
    bool pointer_known;
    int x, y;
    Area want;
};

const Case cases[] = {
    {"the left one's last column", &two, true, 1919, 700, left},
    {"the first column past the left one's edge", &two, true, 1920, 700, right},
    {"the left one's first row", &two, true, 10, 360, left},
    {"the gap above the left one: the primary", &two, true, 10, 359, right},
    {"past the screen's right edge: the primary", &two, true, 4480, 10, right},
    {"the pointer on another screen: the primary", &two, false, 10, 700, right},
    {"a monitor of no size listed first, the pointer on none", &with_empty, true, 10, 10, right},
    {"a monitor of no size listed first, the pointer on the left one", &with_empty, true, 10, 700, left},
    {"none of a size: the whole screen", &none_sized, true, 10, 10, {0, 0, 4480, 1440}},
};

TEST(MonitorChoice, PointerElsePrimaryElseFirst)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int point[2] = {c.x, c.y};
        EXPECT_EQ(monitor_for(*c.listed, 4480, 1440, c.pointer_known ? point : nullptr), c.want);
    }
}

TEST(MonitorChoice, AWindowOverTwoGoesWhereItsMiddleIs)
{
    // Its corner on the left one, its middle on the right one, and the
    // other way round.
    const Area windows[] = {{1800, 400, 400, 300}, {1600, 400, 400, 300}};
    const Area want[] = {right, left};
    for (int i = 0; i < 2; i++) {
        Area found = {0, 0, 0, 0};
        EXPECT_TRUE(monitor_holding_middle(two, windows[i], &found));
        EXPECT_EQ(found, want[i]) << "window " << i;
    }
    Area found = {0, 0, 0, 0};
    EXPECT_FALSE(monitor_holding_middle(two, {0, 0, 100, 100}, &found)) << "its middle in the gap";
}

} // namespace
