// The frame loop: key poll, phase advance, pixel sums, flip.
#pragma once

struct BITMAP;

extern int p;          // animation flag: non-zero while running
extern bool mode_lost; // a switch between full screen and window found no mode

void draw_frame_in_view(BITMAP *page); // the picture into the page on screen, column by column from the left
void draw_frame(BITMAP *page);         // the picture into a page out of view, in one pass of row writes
void frame_loop(); // until Esc, the close button, an ending signal, an X error or a lost mode
