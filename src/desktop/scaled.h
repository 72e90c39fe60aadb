// The picture at whole factors, at the desktop's colour depth: each picture
// pixel a block of kx x ky screen pixels of exactly its grey.
#pragma once

#include "desktop/scale.h"

struct BITMAP;
struct RGB;

void grey_ramp(RGB *ramp); // the core's grey ramp as Allegro's palette
// After the mode is set: each colour index's value on a screen of that depth.
void make_greys(const RGB *ramp, int depth);
int grey_of(int colour); // the value for a colour index's low 8 bits

// Into the page on screen, block by block, column by column from the left;
// each column shown through show_columns as it is drawn, where the display
// scales the page (Drawing's show_columns).
void draw_scaled_frame_in_view(BITMAP *page, Factors k,
                               void (*show_columns)(BITMAP *page, int x, int w) = nullptr);
// Into a page out of view, one scaled row at a time.
void draw_scaled_frame(BITMAP *page, Factors k);
