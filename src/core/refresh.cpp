// The refresh grid the page flips keep to.
#include "core/refresh.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Computes each wake-up time afresh from the origin and the monotonic clock, then sleeps to that
// absolute time, so no state passes between calls.
static const long long ns_per_s = 1000000000LL;

timespec next_tick(const timespec &origin, const timespec &now)
{
    const long long since = ns_between(origin, now);
    const long long due = (tick_at(since) + 1) * refresh_ns;
    timespec until = origin;
    until.tv_sec += static_cast<time_t>(due / ns_per_s);
    until.tv_nsec += static_cast<long>(due % ns_per_s);
    if (until.tv_nsec >= ns_per_s) {
        until.tv_sec += 1;
        until.tv_nsec -= ns_per_s;
    } else if (until.tv_nsec < 0) { // a tick before the origin
        until.tv_sec -= 1;
        until.tv_nsec += ns_per_s;
    }
    return until;
}

// The time from the clock's now to `until`, as a relative sleep; none once
// it has passed.
static timespec time_left(const timespec &until)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = ns_between(now, until);
    if (ns < 0)
        ns = 0;
    return {static_cast<time_t>(ns / ns_per_s), static_cast<long>(ns % ns_per_s)};
}

// A preloaded clock (a time faker) may refuse the absolute wait and not
// the relative one: without a wait the frames would run free.
static void sleep_until(const timespec &until, int error)
{
    static bool said;
    if (!said) {
        said = true;
        fflush(stdout);
        fprintf(stderr, "ripples: the monotonic clock cannot be waited on (%s); sleeping for the time left\n",
                strerror(error));
    }
    timespec left = time_left(until);
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void wait_for_tick(const timespec &origin)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const timespec until = next_tick(origin, now);
    int error;
    while ((error = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr)) == EINTR) {
    }
    if (error != 0)
        sleep_until(until, error);
}
