// The frame loop: key poll, phase advance, pixel sums, flip.
#include "frame.h"

#include <allegro.h>

#include <cstdint>

#include "display.h"
#include "picture.h"
#include "render.h"
#include "signals.h"
#include "waves.h"

int p;

// clear_keybuf leaves key[] alone on some platforms; the loop needs every
// key state reset, so that a held key counts again only on auto-repeat.
static void reset_keys()
{
    clear_keybuf();
    for (int k = 0; k < KEY_MAX; k++)
        key[k] = 0;
}

void draw_frame(BITMAP *page)
{
    static int16_t hts[scrw * scrh];
    render_fast(hts);
    for (int rx = 0; rx < scrw; rx++)
        for (int ry = 0; ry < scrh; ry++)
            putpixel(page, rx, ry, colour_index(hts[rx * scrh + ry]));
}

void frame_loop()
{
    for (;;) {
        if (key[KEY_ESC] || close_requested || stop_signal || display_failed)
            break;
        if (key[KEY_P])
            p = p ? 0 : 1;
        reset_keys();
        clear(active_page);
        if (p)
            advance_phases();
        draw_frame(active_page);
        flip_pages();
    }
}
