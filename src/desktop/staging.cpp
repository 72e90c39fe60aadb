// The memory bitmap the first frame's columns go through.
#include "staging.h"

#include <allegro.h>

static BITMAP *kept;

BITMAP *column_bitmap(int depth, int w, int h)
{
    if (kept != nullptr && (bitmap_color_depth(kept) != depth || kept->w != w || kept->h != h)) {
        destroy_bitmap(kept);
        kept = nullptr;
    }
    if (kept == nullptr)
        kept = create_bitmap_ex(depth, w, h);
    return kept;
}
