// The X errors: a lost connection ends the run at once, a refused request
// at the frame loop's next top.
#pragma once

#include <atomic>

extern std::atomic<bool> display_failed; // the X server refused a request: end the run

void catch_lost_display();     // Xlib's handlers for both, in place of its exit
void report_display_failure(); // the one line saying which request was refused
