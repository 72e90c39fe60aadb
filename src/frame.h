// The frame loop: key poll, phase advance, pixel sums, flip.
#pragma once

struct BITMAP;

extern int p; // animation flag: non-zero while running

void draw_frame(BITMAP *page); // the whole picture into page
void frame_loop();             // until Esc, the close button, a stop signal or an X error
