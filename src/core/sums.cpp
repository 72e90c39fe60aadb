// The frame's pixel sums: one buffer, for every front-end's drawing.
#include "core/sums.h"

#include "core/render.h"

int16_t hts[scrw * scrh];

void make_sums()
{
    render_fast(hts);
}
