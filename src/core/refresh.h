// The refresh the page flips keep to, in place of a vertical retrace: ticks
// on a fixed grid of the 320 x 200 VGA timing, about 70 a second.
#pragma once

#include <ctime>

constexpr long refresh_ns = 1000000000L / 70;

// The nanoseconds from `from` to `to`, in 64 bits: three seconds of them
// overflow a 32-bit long.
inline long long ns_between(const timespec &from, const timespec &to)
{
    return static_cast<long long>(to.tv_sec - from.tv_sec) * 1000000000LL + (to.tv_nsec - from.tv_nsec);
}

// The number of the grid's last tick at `since_ns` after its start; before
// the start (a clock set behind it) the ticks count down below 0, so the
// division rounds toward minus infinity, not toward 0.
inline long long tick_at(long long since_ns)
{
    const long long tick = since_ns / refresh_ns;
    return since_ns % refresh_ns < 0 ? tick - 1 : tick;
}

// The first tick of the grid that starts at `origin` after `now`.
timespec next_tick(const timespec &origin, const timespec &now);

// Sleep until the first tick of the grid that starts at `origin` after now.
// The grid is fixed, so the rate does not drift and a late frame does not
// make the next one early: it is shown at the tick after it is finished.
// A clock that cannot be waited on until a time (an error other than
// EINTR) is said once on stderr, and the time left is slept instead.
void wait_for_tick(const timespec &origin);
