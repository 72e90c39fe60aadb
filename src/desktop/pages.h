// The page the next frame is drawn into and the factors it is drawn at:
// set by each front-end's display, read by the frame loop.
#pragma once

#include "scale.h"

struct BITMAP;

extern BITMAP *active_page;   // the page the next frame is drawn into
extern bool scaled_picture;   // drawn at the desktop's depth, at the factors below
extern Factors picture_scale; // the factors in force
