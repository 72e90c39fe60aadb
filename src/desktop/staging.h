// The memory bitmap a column of the first frame is put together in before
// one blit takes it into the page on screen. On X11 each of Allegro's
// drawing calls into the screen ends with one update of the X image for
// what it drew (its conversion, and the put on the window where that is in
// view): one blit is one update for the whole column, where a putpixel or a
// rectfill a picture pixel is one update each.
#pragma once

#include "desktop/scale.h"

struct BITMAP;

// The memory bitmap kept for the columns, of the given depth and size:
// made anew only when they change. Its line[] may be written directly.
// Null if Allegro could not make it.
BITMAP *column_bitmap(int depth, int w, int h);

// The memory bitmap the first frame's columns go through, here or scaled,
// made for the mode just set (a scaled picture at the screen's depth);
// false if Allegro could not make it.
bool first_frame_bitmap_ready(bool scaled, Factors k, int depth);
