// The scaled picture made by the X server: each 320 x 200 page sent as it
// is and scaled there by whole factors (RENDER, a nearest filter), where
// the program would otherwise write every screen pixel itself.
#pragma once

#include <X11/Xlib.h>

#include "desktop/scale.h"

struct BITMAP;

// RENDER on this connection, and the program not told to scale the
// picture itself (RIPPLES_CPU_SCALING set and not empty).
bool server_can_scale(Display *dpy);

// A step and an offset of RENDER's 16.16 transform along one axis of n
// picture pixels at factor k.
struct ScaleStep {
    int step;   // source pixels a screen pixel, in 1/65536
    int offset; // in 1/65536 of a source pixel
};

// The step and offset that put every screen pixel of that axis in its own
// block with at least an eighth of a screen pixel to spare; false where a
// 16.16 step cannot (from k = 23 across on).
bool exact_scale_step(int k, int n, ScaleStep *out);

// After the mode is set at 320 kx x 200 ky: the server's copy of the page
// and its scaling into Allegro's window, which from now on also answers
// the window's exposures. False where this desktop's pixels are not the
// page's (then nothing is kept).
bool start_server_scaling(Factors k, int depth);
void stop_server_scaling(); // before the window goes: the server's resources freed, Allegro's redraw back

// Columns from to from + w - 1 of the page sent to the server and shown scaled.
void show_scaled_columns(BITMAP *page, int from, int w);
// The whole page sent and its scaling asked for, once the server has
// scaled the one before.
void show_scaled_page(BITMAP *page);
