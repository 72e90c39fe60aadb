// The frame's pixel sums, fast: waves outermost over a per-pixel sum
// buffer, each wave a look-up of its whole-pixel distance into a table of
// its samples already folded by the wrap length. The per-pixel order of the
// waves, and so the per-wave truncation, is the same as in pixel_sum.
#include <cmath>
#include <cstdint>

#include "ripples.h"
#include "waves.h"

namespace {

constexpr int npix = scrw * scrh;
constexpr int maxoffset = 4330; // phase offsets the folded table covers
constexpr int fastreach = 2048; // distances below this take the fast path
constexpr int foldlen = maxoffset + fastreach;

// Per wave, built by prepare_render.
bool fast[maxwaves];                // distance field fits the folded table
double peak[maxwaves];              // largest sample magnitude, inf if not finite
uint16_t wholedist[maxwaves][npix]; // distances truncated to whole pixels
double folded[maxwaves][foldlen];   // the sample each unfolded index selects

// For 0 <= x <= maxoffset and a float distance 0 <= d < fastreach,
// trunc(x + d) = x + trunc(d): the double sum is exact enough that it
// never reaches the next whole number.
void prepare_wave(int q)
{
    const float *d = &dists[q][0][0];
    fast[q] = true;
    for (int i = 0; i < npix; i++) {
        if (!(d[i] >= 0.0f && d[i] < float(fastreach))) {
            fast[q] = false;
            break;
        }
        wholedist[q][i] = static_cast<uint16_t>(d[i]);
    }
    peak[q] = 0.0;
    for (float s : lines[q])
        peak[q] = std::isfinite(s) ? std::fmax(peak[q], std::fabs(double(s))) : INFINITY;
    for (int u = 0; u < foldlen; u++)
        folded[q][u] = sample_at(q, fold_index(u, phasas[q]));
}

void add_wave_fast(int *hts, int q)
{
    const double *g = folded[q] + x[q];
    const uint16_t *r = wholedist[q];
    for (int i = 0; i < npix; i++)
        hts[i] = static_cast<int>(double(hts[i]) + g[r[i]]);
}

void add_wave_exact(int *hts, int q)
{
    const float *d = &dists[q][0][0];
    for (int i = 0; i < npix; i++) {
        const int c = trunc_int(double(x[q]) + double(d[i]));
        hts[i] = trunc_int(double(hts[i]) + double(sample_at(q, fold_index(c, phasas[q]))));
    }
}

} // namespace

void prepare_render()
{
    for (int q = 0; q < nolines; q++)
        prepare_wave(q);
}

// A wave takes the fast path when its offset lies in the folded table and
// no sum so far can leave the 32-bit range, where truncation would saturate.
void render_fast(int *hts)
{
    for (int i = 0; i < npix; i++)
        hts[i] = 0;
    double bound = 0.0;
    for (int q = 0; q < nolines; q++) {
        bound += peak[q];
        if (fast[q] && x[q] >= 0 && x[q] <= maxoffset && bound < 2147483000.0)
            add_wave_fast(hts, q);
        else
            add_wave_exact(hts, q);
    }
}
