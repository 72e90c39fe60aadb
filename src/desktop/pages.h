// The page the next frame is drawn into and the factors it is drawn at:
// set by each front-end's display, read by the frame loop.
#pragma once

#include "desktop/scale.h"

struct BITMAP;

extern BITMAP *active_page;   // the page the next frame is drawn into
extern bool scaled_picture;   // drawn at the desktop's depth, at the factors below
extern Factors picture_scale; // the factors in force
// Set where the display scales the page: the pages are then 320 x 200,
// drawn at 1 x 1, and this shows columns x to x + w - 1 of one scaled (the
// first frame's, as each is drawn). Null where the pages are drawn scaled.
extern void (*show_page_columns)(BITMAP *page, int x, int w);

// The factors the pages are drawn at.
Factors drawn_scale();
