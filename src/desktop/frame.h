// The frame loop: key poll, phase advance, pixel sums, flip.
#pragma once

struct BITMAP;

extern int p; // animation flag: non-zero while running

void draw_frame_in_view(BITMAP *page); // the picture into the page on screen, column by column from the left
void draw_frame(BITMAP *page);         // the picture into a page out of view, in one pass of row writes
void frame_loop();                     // until Esc, the close button, an ending signal or an X error
