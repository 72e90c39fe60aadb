// The 320 x 200 grey-ramp display, its two pages and the paced page flip:
// desktop/display.h's display on X11, and what only X11 has beside it.
#pragma once

#include <atomic>

#include "desktop/display.h"

struct BITMAP;

extern BITMAP *page1;                     // rows 0-199 of the virtual screen
extern BITMAP *page2;                     // rows 200-399
extern std::atomic<bool> close_requested; // the close button (from Allegro's thread), or Esc in a wait

int display_connection();                   // the X connection's descriptor, or -1
void report_mode_failure(const char *what); // "ripples: WHAT: Allegro's error", or the grab held elsewhere
void give_back_display(); // text mode, no pages: the full screen's mode, keyboard and pointer let go
bool retake_display();    // after a stop: the presentation it gave back; false when no mode could be set
