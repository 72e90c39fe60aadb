// The picture for the page's canvas: the frame loop's steps, and the frame
// as the canvas takes it.
#pragma once

#include <cstdint>

extern "C" {
void start_picture();     // the tables of the entered waves, the phase reset and the flash check
double picture_flashes(); // flashes a second of the picture started where it flashes, else 0; -1 unchecked
double flashing_share();  // the share of its pixels that flash
void next_frame(int running);   // one frame's phase advance, while running
const uint32_t *draw_picture(); // the frame in RGBA, row by row: 320 x 200 pixels
int refresh_tick(double ms);    // the refresh grid's tick at ms after its start
}
