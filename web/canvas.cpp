// The picture for the page's canvas: the same pixel sums as the desktop
// program's, each colour index shown through the grey ramp.
#include "canvas.h"

#include <climits>
#include <cmath>

#include "core/flash.h"
#include "core/picture.h"
#include "core/refresh.h"
#include "core/render.h"
#include "core/sums.h"
#include "core/waves.h"

namespace {

uint32_t pixels[scrw * scrh]; // the frame as the canvas takes it, row by row
uint32_t ramp[256];           // RGBA of each colour index
Flashing flashing;            // the flash check of the picture started

// The ramp as the X11 screen shows it. In memory an RGBA pixel is its
// bytes R, G, B, A: on WebAssembly, which is little-endian, the word
// A << 24 | B << 16 | G << 8 | R.
void build_ramp()
{
    for (int i = 0; i < 256; i++) {
        const auto grey = static_cast<uint32_t>(widened_grey(ramp_level(i)));
        ramp[i] = 0xff000000u | grey << 16 | grey << 8 | grey;
    }
}

} // namespace

void start_picture()
{
    build_ramp();
    build_tables();
    reset_phases();
    prepare_render();
    flashing = flash_check();
}

double picture_flashes()
{
    if (!flashing.checked)
        return -1.0;
    return flashing.flashes ? flashing.rate : 0.0;
}

double flashing_share()
{
    return flashing.area;
}

void next_frame(int running)
{
    if (running)
        advance_phases();
}

const uint32_t *draw_picture()
{
    make_sums();
    for (int ry = 0; ry < scrh; ry++)
        for (int rx = 0; rx < scrw; rx++)
            pixels[ry * scrw + rx] = ramp[colour_index(hts[rx * scrh + ry]) & 0xff];
    return pixels;
}

// Defined for every ms: NaN and times before the start are tick 0, and the
// tick stops at the int range some 4.8 years on.
int refresh_tick(double ms)
{
    const double ns = std::floor(ms * 1e6);
    const double within = ns > 0.0 ? std::fmin(ns, 0x1p62) : 0.0;
    const long long tick = tick_at(static_cast<long long>(within));
    return tick < INT_MAX ? static_cast<int>(tick) : INT_MAX;
}
