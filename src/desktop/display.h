// The 320 x 200 grey-ramp display, its two pages and the paced page flip.
#pragma once

#include <atomic>

struct BITMAP;
struct RGB;

extern BITMAP *page1;                     // rows 0-199 of the virtual screen
extern BITMAP *page2;                     // rows 200-399
extern BITMAP *active_page;               // the page the next frame is drawn into
extern std::atomic<bool> close_requested; // the window's close button, set from Allegro's thread
extern std::atomic<bool> display_failed;  // the X server refused a request: end the run

void catch_lost_display();     // X errors: a lost connection ends at once, a refused request at a frame top
void report_display_failure(); // the one line saying which request was refused
void grey_ramp(RGB *pal);
bool display_setup(); // false when no mode could be set: then no pages exist
void flip_pages();
