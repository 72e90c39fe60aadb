// The frame loop: key poll, phase advance, pixel sums, flip.
#include "desktop/frame.h"

#include <allegro.h>

#include <cstdint>

#include "core/picture.h"
#include "core/render.h"
#include "core/sums.h"
#include "core/waves.h"
#include "desktop/hold.h"
#include "desktop/scaled.h"
#include "desktop/staging.h"

int p;

// clear_keybuf leaves key[] alone on some platforms; the loop needs every
// key state reset, so that a held key counts again only on auto-repeat.
static void reset_keys()
{
    clear_keybuf();
    for (int k = 0; k < KEY_MAX; k++)
        key[k] = 0;
}

// A pixel keeps the low 8 bits of its colour index, as with putpixel.
static uint8_t index_at(int rx, int ry)
{
    return static_cast<uint8_t>(colour_index(hts[rx * scrh + ry]));
}

// Each column into a memory bitmap, then blitted into the page on screen:
// the picture builds up column by column from the left, in 320 updates of
// the X image and puts on the window instead of 64,000.
void draw_frame_in_view(BITMAP *page)
{
    make_sums();
    BITMAP *column = column_bitmap(8, 1, scrh);
    for (int rx = 0; rx < scrw; rx++) {
        for (int ry = 0; ry < scrh; ry++)
            column->line[ry][0] = index_at(rx, ry);
        blit(column, page, 0, 0, rx, 0, 1, scrh);
    }
}

// A page out of view takes the frame row by row through Allegro's row
// writes (one update of the X image a row, when the next row is asked
// for; the last at bmp_unwrite_line). Only writes through Allegro's calls
// reach the X image: a store through page->line[] stays black on X11. One
// blit of a memory bitmap instead (one update for the frame) measured no
// cheaper here: it copies the frame once more.
void draw_frame(BITMAP *page)
{
    make_sums();
    for (int ry = 0; ry < scrh; ry++) {
        const uintptr_t row = bmp_write_line(page, ry);
        for (int rx = 0; rx < scrw; rx++)
            bmp_write8(row + static_cast<uintptr_t>(rx), index_at(rx, ry));
    }
    bmp_unwrite_line(page);
}

// Alt+Enter, or F11, as other programs switch to and from the full screen.
static bool switch_asked()
{
    return (key[KEY_ENTER] && (key_shifts & KB_ALT_FLAG)) || key[KEY_F11];
}

// The frame at the scale in force, into the page on screen.
static void draw_in_view(BITMAP *page, const Drawing &as)
{
    if (as.scaled)
        draw_scaled_frame_in_view(page, drawn_scale(as), as.show_columns);
    else
        draw_frame_in_view(page);
}

LoopEnd frame_loop(const FrontEnd &front_end)
{
    bool first = true; // drawn into the first page while it is on screen
    for (;;) {
        if (key[KEY_ESC])
            return LoopEnd::escape;
        if (front_end.ending())
            return LoopEnd::ending;
        if (front_end.stopped()) {
            // The screen is new after the stop: show the frame it stopped
            // at, then go on from there.
            draw_in_view(active_page, front_end.drawing());
            front_end.flip_pages();
            continue;
        }
        if (key[KEY_P]) {
            p = p ? 0 : 1;
            motion_released();
        }
        const bool switching = switch_asked();
        reset_keys();
        if (switching ? !front_end.switch_presentation() : !front_end.follow_screen_change())
            return LoopEnd::mode_lost;
        const Drawing as = front_end.drawing(); // as the mode in force now draws
        if (p)
            advance_phases();
        // Both drawings write every pixel of the page. Only the first, on
        // screen as it is drawn, starts from black; clearing a page out of
        // view would cost a pass over the X image and show nothing.
        if (first) {
            clear(active_page);
            draw_in_view(active_page, as);
        } else if (as.scaled) {
            draw_scaled_frame(active_page, drawn_scale(as));
        } else {
            draw_frame(active_page);
        }
        first = false;
        front_end.flip_pages();
    }
}
