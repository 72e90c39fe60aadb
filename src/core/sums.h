// The frame's pixel sums: one buffer, for every front-end's drawing.
#pragma once

#include <cstdint>

#include "core/waves.h"

extern int16_t hts[scrw * scrh]; // the frame's sums, column by column: hts[rx * scrh + ry]

void make_sums(); // the sums of the phases in force into hts, by render_fast
