// The frame loop: key poll, phase advance, pixel sums, flip.
#pragma once

#include "scale.h"

struct BITMAP;

extern int p;          // animation flag: non-zero while running
extern bool mode_lost; // a switch between full screen and window found no mode

void draw_frame_in_view(BITMAP *page); // the picture into the page on screen, column by column from the left
void draw_frame(BITMAP *page);         // the picture into a page out of view, in one pass of row writes
// The memory bitmap the first frame's columns go through, here or scaled,
// made for the mode just set (a scaled picture at the screen's depth);
// false if Allegro could not make it.
bool first_frame_bitmap_ready(bool scaled, Factors k, int depth);
void frame_loop(); // until Esc, the close button, an ending signal, an X error or a lost mode
