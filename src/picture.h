// The picture's arithmetic, pixel by pixel: the phase advance, the fold of
// a sample index into its table, the pixel sum and its colour. This plain
// path defines the picture; the fast renderer must match it bit for bit.
#pragma once

void advance_phases();          // one frame's move of the moving slots' offsets
int fold_index(int c, float w); // an unfolded sample index folded by wrap length w
float sample_at(int q, int c);  // wave q's sample at folded index c, kept in the table
int pixel_sum(int rx, int ry);  // the sum of every wave's sample at one pixel
void render_plain(int *hts);    // every pixel's sum, hts[rx * scrh + ry]

// ht + 128, of which the low 8 bits reach the screen; without signed
// overflow. Inline: the frame loop takes it 64,000 times a frame.
inline int colour_index(int ht)
{
    return static_cast<int>(static_cast<unsigned>(ht) + 128u);
}
