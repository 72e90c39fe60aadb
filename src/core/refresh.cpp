// The refresh grid the page flips keep to.
#include "refresh.h"

#include <cerrno>

// Computes each wake-up time afresh from the origin and the monotonic clock, then sleeps to that
// absolute time, so no state passes between calls.
static const long long ns_per_s = 1000000000LL;

timespec next_tick(const timespec &origin, const timespec &now)
{
    const long long since = (now.tv_sec - origin.tv_sec) * ns_per_s + (now.tv_nsec - origin.tv_nsec);
    // Strictly after now: 20,000,000 ns lies past tick 1, giving 2 x 14,285,714 = 28,571,428; a
    // time exactly on a tick gets the following one.
    const long long due = (tick_at(since) + 1) * refresh_ns;
    timespec until = origin;
    until.tv_sec += static_cast<time_t>(due / ns_per_s);
    until.tv_nsec += static_cast<long>(due % ns_per_s);
    // Both nanosecond parts are below one second, so one carry is enough.
    if (until.tv_nsec >= ns_per_s) {
        until.tv_sec += 1;
        until.tv_nsec -= ns_per_s;
    }
    return until;
}

void wait_for_tick(const timespec &origin)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const timespec until = next_tick(origin, now);
    // The deadline is absolute, so a sleep interrupted by a signal restarts unchanged without
    // lengthening the wait; any other result ends the loop.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
