// The picture at whole factors, at the desktop's colour depth: each picture
// pixel a block of kx x ky screen pixels of exactly its grey.
#pragma once

#include "scale.h"

struct BITMAP;
struct RGB;

void make_greys(const RGB *ramp); // after the mode is set: each colour index's screen value
void draw_scaled_frame_in_view(BITMAP *page,
                               Factors k);       // into the page on screen, column by column from the left
void draw_scaled_frame(BITMAP *page, Factors k); // into a page out of view, one scaled row at a time
