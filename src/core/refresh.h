// The refresh the page flips keep to, in place of a vertical retrace: ticks
// on a fixed grid of the 320 x 200 VGA timing, about 70 a second.
#pragma once

#include <ctime>

constexpr long refresh_ns = 1000000000L / 70;

// The number of the grid's last tick at `since_ns` after its start.
inline long long tick_at(long long since_ns)
{
    return since_ns / refresh_ns;
}

// The first tick of the grid that starts at `origin` after `now`.
timespec next_tick(const timespec &origin, const timespec &now);

// Sleep until the first tick of the grid that starts at `origin` after now.
// The grid is fixed, so the rate does not drift and a late frame does not
// make the next one early: it is shown at the tick after it is finished.
void wait_for_tick(const timespec &origin);
