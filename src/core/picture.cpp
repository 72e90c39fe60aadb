// The picture's arithmetic, pixel by pixel.
#include "core/picture.h"

#include "core/waves.h"

// Only the moving slots advance; the others keep offset 0 for the run.
void advance_phases()
{
    for (int i = 0; i < movingwaves; i++) {
        const double w = phasas[i];
        x[i] = trunc_int(double(x[i]) - double(wavespeeds[i]));
        if (double(x[i]) >= w)
            x[i] = trunc_int(double(x[i]) - w);
        if (x[i] < 0)
            x[i] = trunc_int(w); // set to the wrap length, not raised by it
    }
}

// The sum is truncated after every wave, so the waves' order matters.
int pixel_sum(int rx, int ry)
{
    int ht = 0;
    for (int q = 0; q < nolines; q++)
        ht = add_wave_term(ht, x[q], phasas[q], lines[q], dists[q][rx][ry]);
    return ht;
}

void render_plain(int *hts)
{
    for (int rx = 0; rx < scrw; rx++)
        for (int ry = 0; ry < scrh; ry++)
            hts[rx * scrh + ry] = pixel_sum(rx, ry);
}
