// A row of 32-bit pixels, each repeated kx times: the scaled picture's rows
// on the usual desktops (24 and 32 bits a pixel are both 4 bytes in
// Allegro's pages there).
#pragma once

#include <cstdint>

constexpr int widen_slack = 8; // pixels past the widened row that widen_row may write

// The n pixels of `in`, each kx times, into out, which holds at least
// n * kx + widen_slack pixels; what lies past n * kx is left undefined.
void widen_row(const uint32_t *in, int n, int kx, uint32_t *out);
