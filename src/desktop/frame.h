// The frame loop: key poll, phase advance, pixel sums, flip.
#pragma once

#include "desktop/display.h"

struct BITMAP;

extern int p; // animation flag: non-zero while running

// Why the frame loop ended.
enum class LoopEnd {
    escape,    // the Esc key
    ending,    // an ending the front-end saw: the close button, a signal, a lost display
    mode_lost, // a switch, or a change of the screen, found no mode
};

// What differs between the desktops at a frame's top and at its end: each
// front-end gives its own, the display's part from its desktop/display.h.
struct FrontEnd {
    bool (*ending)();  // besides Esc: the close button, an ending signal, a lost display
    bool (*stopped)(); // a stop gave the screen back and took it again: the screen is new
    // Full screen to window or back, pages anew; false when no mode could be set.
    bool (*switch_presentation)();
    // A frame without a switch: follow a change of the screen (its size, its
    // monitors) where the desktop has them; false when no mode could be set.
    bool (*follow_screen_change)();
    void (*flip_pages)(); // show the page just drawn at the next tick, and draw into the other
    Drawing (*drawing)(); // how the pages are drawn, asked after each mode set
};

void draw_frame_in_view(BITMAP *page); // the picture into the page on screen, column by column from the left
void draw_frame(BITMAP *page);         // the picture into a page out of view, in one pass of row writes
LoopEnd frame_loop(const FrontEnd &front_end); // until Esc, an ending the front-end sees, or a lost mode
