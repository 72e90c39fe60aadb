// The picture's arithmetic, pixel by pixel: the phase advance, the fold of
// a sample index into its table, the pixel sum and its colour. This plain
// path defines the picture; the fast renderer must match it bit for bit.
#pragma once

#include "core/waves.h"

void advance_phases();         // one frame's move of the moving slots' offsets
int pixel_sum(int rx, int ry); // the sum of every wave's sample at one pixel
void render_plain(int *hts);   // every pixel's sum, hts[rx * scrh + ry]

// ht + 128, of which the low 8 bits reach the screen; without signed
// overflow. Inline: the frame loop takes it 64,000 times a frame.
inline int colour_index(int ht)
{
    return static_cast<int>(static_cast<unsigned>(ht) + 128u);
}

// The grey ramp the colour indices show through: entries 0-254 climb
// through the 64 levels of a 6-bit palette, four entries a level; entry 255
// stays black. A level reaches an 8-bit screen with its top two bits
// repeated below, as Allegro widens its palette on X11.
inline int ramp_level(int index)
{
    return index < 255 ? index / 4 : 0;
}
inline int widened_grey(int level)
{
    return (level << 2) | (level >> 4);
}

// Fold an unfolded sample index back into 0..w, largest step first. This
// and the look-up below are inline: every pixel takes them once a wave.
inline int fold_index(int c, float w)
{
    const double wd = w;
    if (3.0 * wd < c)
        c = trunc_int(c - 3.0 * wd);
    if (2.0 * wd < c)
        c = trunc_int(c - 2.0 * wd);
    if (c > wd)
        c = trunc_int(c - wd);
    return c;
}

// An index the fold leaves outside the table (one past its end, or beyond
// the fold's reach) reads entry 0, which holds the wave's zero crossing.
inline float sample_at(const float *line, int c)
{
    return (c >= 0 && c < nosamples) ? line[c] : line[0];
}

// One wave's term at a pixel d from its centre: the sum ht so far plus the
// sample that the offset and the distance select, truncated. The plain path
// and the renderer's exact path both take it, so they cannot drift apart.
// It takes the wave's offset, wrap length and samples rather than its slot,
// so that a loop over the pixels reads them once.
inline int add_wave_term(int ht, int offset, float w, const float *line, float d)
{
    const int c = trunc_int(double(offset) + double(d));
    return trunc_int(double(ht) + double(sample_at(line, fold_index(c, w))));
}
