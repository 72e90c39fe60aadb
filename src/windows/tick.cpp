#include "windows/tick.h"

#include <windows.h>

#include "core/refresh.h"

static HANDLE timer;

// Windows wakes sleepers at its timer's interrupts, 15.6 ms apart unless a
// program asks for finer ones: at that rate a 1/70 s frame would wait one
// or two whole interrupts. timeBeginPeriod(1) makes them 1 ms apart for
// this process (and, before Windows 10 2004, for the system) until it ends.
bool start_ticks()
{
    timeBeginPeriod(1);
    timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    return timer != nullptr;
}

// The grid's next tick, as the core works it out from the monotonic clock
// (QueryPerformanceCounter under winpthreads), waited for as a relative due
// time in the timer's 100 ns steps, rounded up so that it is never early.
void wait_for_tick_on(const timespec &origin)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const timespec until = next_tick(origin, now);
    const long long ns = ns_between(now, until);
    LARGE_INTEGER due;
    due.QuadPart = -((ns + 99) / 100); // negative: relative to now
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
}
