// The refresh grid's ticks on Windows: a waitable timer, with the system's
// timer at its finest (1 ms) while the picture runs.
#pragma once

#include <ctime>

bool start_ticks();                            // false when no timer could be made
void wait_for_tick_on(const timespec &origin); // as wait_for_tick, through the timer
