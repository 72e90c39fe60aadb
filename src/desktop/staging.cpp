// The memory bitmap the first frame's columns go through.
#include "desktop/staging.h"

#include <allegro.h>

#include "core/waves.h"

static BITMAP *kept;

BITMAP *column_bitmap(int depth, int w, int h)
{
    // A change of depth or size destroys the old bitmap, so a pointer returned earlier must not be
    // used after it.
    if (kept != nullptr && (bitmap_color_depth(kept) != depth || kept->w != w || kept->h != h)) {
        destroy_bitmap(kept);
        kept = nullptr;
    }
    if (kept == nullptr)
        kept = create_bitmap_ex(depth, w, h);
    return kept;
}

bool first_frame_bitmap_ready(bool scaled, Factors k, int depth)
{
    // The same size draw_scaled_frame_in_view asks for, so it finds this one kept: at 3 x 3, 3
    // wide and 600 high.
    if (scaled)
        return column_bitmap(depth, k.kx, scrh * k.ky) != nullptr;
    return column_bitmap(8, 1, scrh) != nullptr;
}
