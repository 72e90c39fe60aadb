// The 320 x 200 grey-ramp display, its two pages and the paced page flip.
#pragma once

#include <atomic>

#include "desktop/pages.h"

struct BITMAP;
struct RGB;
struct Options;

extern BITMAP *page1;                     // rows 0-199 of the virtual screen
extern BITMAP *page2;                     // rows 200-399
extern std::atomic<bool> close_requested; // the close button (from Allegro's thread), or Esc in a wait

int display_connection();                    // the X connection's descriptor, or -1
void report_mode_failure(const char *what);  // "ripples: WHAT: Allegro's error", or the grab held elsewhere
void choose_display(const Options &options); // what the command line asked for the screen
bool display_setup();                        // false when no mode could be set: then no pages exist
bool switch_presentation(); // full screen to window or back, pages anew; false when no mode could be set
// After a new resolution or new monitors: the picture fitted again; false
// when no mode could be set.
bool follow_screen_change();
void give_back_display(); // text mode, no pages: the full screen's mode, keyboard and pointer let go
bool retake_display();    // after a stop: the presentation it gave back; false when no mode could be set
void flip_pages();
