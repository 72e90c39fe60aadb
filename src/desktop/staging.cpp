// Memory bitmaps to draw into before one blit.
#include "staging.h"

#include <allegro.h>

static BITMAP *kept[2];

BITMAP *staging_bitmap(Staging use, int depth, int w, int h)
{
    BITMAP *&b = kept[static_cast<int>(use)];
    if (b != nullptr && (bitmap_color_depth(b) != depth || b->w != w || b->h != h)) {
        destroy_bitmap(b);
        b = nullptr;
    }
    if (b == nullptr)
        b = create_bitmap_ex(depth, w, h);
    return b;
}
