// The picture on Windows: full screen at the desktop's resolution or a
// window, two video pages shown in turn, the flip paced by the refresh grid.
#pragma once

#include <atomic>

#include "desktop/pages.h"

struct Options;

extern std::atomic<bool> close_requested; // the window's close button, set from Allegro's thread

void choose_display(const Options &options); // what the command line asked for the screen
bool display_setup();                        // false when no mode could be set: then no pages exist
bool switch_presentation(); // full screen to window or back, pages anew; false when no mode could be set
void flip_pages();
