// The frame loop: key poll, phase advance, pixel sums, flip.
#include "frame.h"

#include <allegro.h>

#include <cstdint>

#include "display.h"
#include "picture.h"
#include "render.h"
#include "scaled.h"
#include "signals.h"
#include "staging.h"
#include "suspend.h"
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

static int16_t hts[scrw * scrh]; // the frame's sums, column by column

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
    render_fast(hts);
    BITMAP *column = staging_bitmap(Staging::column, 8, 1, scrh);
    for (int rx = 0; rx < scrw; rx++) {
        for (int ry = 0; ry < scrh; ry++)
            column->line[ry][0] = index_at(rx, ry);
        blit(column, page, 0, 0, rx, 0, 1, scrh);
    }
}

// A page out of view takes the frame in one blit from a memory bitmap, so
// that Allegro converts it into the X image in one update rather than one
// a row. Only writes through Allegro's calls reach the X image (a store
// through page->line[] stays black on X11); a memory bitmap's rows may be
// written directly.
void draw_frame(BITMAP *page)
{
    render_fast(hts);
    BITMAP *frame = staging_bitmap(Staging::frame, 8, scrw, scrh);
    for (int ry = 0; ry < scrh; ry++)
        for (int rx = 0; rx < scrw; rx++)
            frame->line[ry][rx] = index_at(rx, ry);
    blit(frame, page, 0, 0, 0, 0, scrw, scrh);
}

bool frame_staging_ready(bool scaled, Factors k, int depth)
{
    if (scaled)
        return staging_bitmap(Staging::column, depth, k.kx, scrh * k.ky) != nullptr;
    return staging_bitmap(Staging::column, 8, 1, scrh) != nullptr &&
           staging_bitmap(Staging::frame, 8, scrw, scrh) != nullptr;
}

bool mode_lost;

// Alt+Enter, or F11, as other programs switch to and from the full screen.
static bool switch_asked()
{
    return (key[KEY_ENTER] && (key_shifts & KB_ALT_FLAG)) || key[KEY_F11];
}

// The frame at the scale in force, into the page on screen.
static void draw_in_view(BITMAP *page)
{
    if (scaled_picture)
        draw_scaled_frame_in_view(page, picture_scale);
    else
        draw_frame_in_view(page);
}

void frame_loop()
{
    bool first = true; // drawn into page1 while it is on screen
    for (;;) {
        if (key[KEY_ESC] || close_requested || stop_signal || display_failed)
            break;
        if (suspend_signal) {
            // The screen is new after the stop: show the frame it stopped
            // at, then go on from there.
            suspend_run();
            draw_in_view(active_page);
            flip_pages();
            continue;
        }
        if (key[KEY_P])
            p = p ? 0 : 1;
        const bool switching = switch_asked();
        reset_keys();
        if (switching && !switch_presentation()) {
            mode_lost = true;
            break;
        }
        if (p)
            advance_phases();
        // Both drawings write every pixel of the page. Only the first, on
        // screen as it is drawn, starts from black; clearing a page out of
        // view would cost a pass over the X image and show nothing.
        if (first) {
            clear(active_page);
            draw_in_view(active_page);
        } else if (scaled_picture) {
            draw_scaled_frame(active_page, picture_scale);
        } else {
            draw_frame(active_page);
        }
        first = false;
        flip_pages();
    }
}
