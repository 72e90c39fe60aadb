// The display both front-ends implement, the X11 one and the Windows one:
// the mode set, the switch, the following of the screen and the flip, and
// how the frame loop draws into the pages they make.
#pragma once

#include "desktop/scale.h"

struct BITMAP;
struct Options;

extern BITMAP *active_page; // the page the next frame is drawn into

// How the pages just made are drawn: the display's answer, which the frame
// loop takes after every mode set.
struct Drawing {
    bool scaled = false; // at the desktop's depth, at the factors below; else 320 x 200 at depth 8
    Factors k = {1, 1};  // the factors in force
    // Set where the display scales the page: the pages are then 320 x 200,
    // drawn at 1 x 1, and this shows columns x to x + w - 1 of one scaled
    // (the first frame's, as each is drawn). Null where the pages are drawn
    // scaled.
    void (*show_columns)(BITMAP *page, int x, int w) = nullptr;
};

// The factors the pages are drawn at.
Factors drawn_scale(const Drawing &drawing);

void choose_display(const Options &options); // what the command line asked for the screen
bool display_setup();                        // false when no mode could be set: then no pages exist
bool switch_presentation(); // full screen to window or back, pages anew; false when no mode could be set
// A frame without a switch: follow a change of the screen (its size, its
// monitors) where the desktop has them; false when no mode could be set.
bool follow_screen_change();
void flip_pages(); // show the page just drawn at the next tick, and draw into the other
Drawing drawing(); // how the pages of the mode last set are drawn
