// The picture at whole factors, at the desktop's colour depth.
#include "desktop/scaled.h"

#include <allegro.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/picture.h"
#include "core/render.h"
#include "core/sums.h"
#include "core/waves.h"
#include "desktop/staging.h"
#include "desktop/widen.h"

static int greys[256]; // the screen's value for each colour index

void grey_ramp(RGB *ramp)
{
    for (int i = 0; i < 256; i++) {
        const unsigned char level = static_cast<unsigned char>(ramp_level(i));
        ramp[i].r = level;
        ramp[i].g = level;
        ramp[i].b = level;
    }
}

// At the desktop's depth Allegro's pages are the X image itself, so a grey
// goes to the screen as it is written: the value Allegro's own 8-bit
// conversion gives a ramp level (makecol packs it into the screen's
// format). On an 8-bit desktop the ramp is the palette and the index is the
// value.
void make_greys(const RGB *ramp, int depth)
{
    const bool indexed = depth == 8;
    for (int i = 0; i < 256; i++) {
        const int grey = widened_grey(ramp[i].r);
        greys[i] = indexed ? i : makecol(grey, grey, grey);
    }
}

int grey_of(int colour)
{
    return greys[colour & 0xff];
}

static int grey_at(int rx, int ry)
{
    return grey_of(colour_index(hts[rx * scrh + ry]));
}

// Each column's blocks through Allegro's rectfill into a memory bitmap,
// then blitted into the page on screen: the first frame shows column by
// column as it is drawn, in 320 updates of the window instead of 64,000.
void draw_scaled_frame_in_view(BITMAP *page, Factors k, void (*show_columns)(BITMAP *page, int x, int w))
{
    make_sums();
    BITMAP *column = column_bitmap(bitmap_color_depth(page), k.kx, scrh * k.ky);
    for (int rx = 0; rx < scrw; rx++) {
        for (int ry = 0; ry < scrh; ry++)
            rectfill(column, 0, ry * k.ky, k.kx - 1, ry * k.ky + k.ky - 1, grey_at(rx, ry));
        blit(column, page, 0, 0, rx * k.kx, 0, k.kx, scrh * k.ky);
        if (show_columns != nullptr)
            show_columns(page, rx, 1);
    }
}

// One scaled row, in the screen's pixel format, with the widening's slack:
// as long as the page is wide, which the factor chosen for the screen
// decides (21 on an 8K screen), so it is sized for each frame's page, never
// for a largest factor. Held as 32-bit pixels, the widest format.
static std::vector<uint32_t> row;

// One picture row, each pixel kx times, in the page's format (1 to 4 bytes
// a pixel; three as Allegro stores them on a little-endian machine), each
// grey looked up once. Returns its length in bytes.
static size_t scaled_row(int ry, Factors k, int bytes)
{
    uint32_t greys_of_row[scrw];
    for (int rx = 0; rx < scrw; rx++)
        greys_of_row[rx] = static_cast<uint32_t>(grey_at(rx, ry));
    if (bytes == 4) {
        widen_row(greys_of_row, scrw, k.kx, row.data());
        return static_cast<size_t>(scrw * k.kx) * 4;
    }
    auto *at = reinterpret_cast<uint8_t *>(row.data());
    for (const uint32_t v : greys_of_row) {
        for (int i = 0; i < k.kx; i++, at += bytes) {
            if (bytes == 2) {
                const uint16_t v16 = static_cast<uint16_t>(v);
                memcpy(at, &v16, 2);
            } else {
                for (int b = 0; b < bytes; b++)
                    at[b] = static_cast<uint8_t>(v >> (8 * b));
            }
        }
    }
    return static_cast<size_t>(at - reinterpret_cast<uint8_t *>(row.data()));
}

// Each scaled row is made once and copied into its ky screen rows through
// the address bmp_write_line gives, as bmp_write32 and its kind store.
void draw_scaled_frame(BITMAP *page, Factors k)
{
    make_sums();
    const int bytes = (bitmap_color_depth(page) + 7) / 8;
    row.resize(static_cast<size_t>(scrw) * static_cast<size_t>(k.kx) + widen_slack);
    for (int ry = 0; ry < scrh; ry++) {
        const size_t n = scaled_row(ry, k, bytes);
        for (int j = 0; j < k.ky; j++)
            // NOLINTNEXTLINE(performance-no-int-to-ptr): Allegro gives the row's address as an integer
            memcpy(reinterpret_cast<void *>(bmp_write_line(page, ry * k.ky + j)), row.data(), n);
    }
    bmp_unwrite_line(page);
}
