// The pixel sums in 16-bit lanes, for frames whose sums stay small: the
// renderer's fastest path. Internal to the renderer.
#pragma once

#include <cstdint>

#include "core/render.h"

// Sums in the lanes stay below this in magnitude, four times it in lane units.
constexpr int lanelimit = 8000;
static_assert(4 * lanelimit <= INT16_MAX, "four times the sum fits a signed 16-bit lane");

// Unfolded indices the folded table holds: every offset it covers plus
// every distance below its reach.
constexpr int foldlen = foldedoffsets + foldreach;

// Wave q's codes and tile data from its folded table and whole distances,
// or false when some sample or tile cannot be held in the lanes.
bool prepare_lanes(int q, const double *folded, const uint16_t *wholedist);

// The whole frame with the given kernel: every wave is prepared for the
// lanes and its offset lies in 0..foldedoffsets.
void render_lanes(int16_t *hts, Kernel kernel);
