// Ctrl+C, Ctrl+Break and closing the console, as the Linux program takes
// SIGINT: at once while the dialogue waits, at a frame top while the
// picture runs, the screen given back before the end.
#pragma once

#include <atomic>

// 0, or the C library's number for the console's event while the picture
// runs: SIGINT for Ctrl+C, SIGBREAK for Ctrl+Break and for the console
// being closed (as the C library maps them).
extern std::atomic<int> console_ending;

void catch_console_events();              // from the start: the dialogue's handling
void catch_picture_events();              // from the first frame on: the frame loop's
[[noreturn]] void end_by_console_event(); // after the screen is given back
