// The frame's pixel sums, fast: a look-up of each pixel's whole-pixel
// distance into a table of the wave's samples already folded by the wrap
// length. Every pixel still takes the waves in slot order, so the per-wave
// truncation is the same as in pixel_sum.
//
// Why the look-up is exact, for an offset 0 <= x <= foldedoffsets and a
// float distance 0 <= d < foldreach:
//  1. x + d < 2^14 (checked below), where doubles lie 2^-39 apart, so the
//     double sum x + d is off the true sum by at most 2^-40.
//  2. A float's fraction d - trunc(d) is at most 1 - 2^-24: floats below 1
//     end at 1 - 2^-24, and from 1 up they lie at least 2^-23 apart.
//  3. So the double sum lies in [x + trunc(d), x + trunc(d) + 1 - 2^-24 + 2^-40],
//     below the next whole number, and trunc(x + d) = x + trunc(d).
//  4. folded[u] holds sample_at(fold_index(u, W)) for every u below foldlen,
//     so folded[x + trunc(d)] is the sample pixel_sum reads.
//  5. The sum is added and truncated as in pixel_sum, with trunc_int; while
//     the peaks added so far stay inside the int range, the plain cast
//     truncates the same, and costs less.
#include "core/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/lanes.h"
#include "core/picture.h"
#include "core/waves.h"

static_assert(foldedoffsets + foldreach <= (1 << 14), "sums of offset and distance stay below 2^14");

Kernel lane_kernel;

namespace {

constexpr int npix = scrw * scrh;
constexpr double intreach = 2147483000.0; // sums of peaks below this cannot leave the int range

// Per wave, built by prepare_wave.
bool in_folded_reach[maxwaves];     // every distance lies in 0..foldreach
bool in_lanes[maxwaves];            // and its samples and tiles fit the lanes
double peak[maxwaves];              // largest sample magnitude, inf if any is not finite
uint16_t wholedist[maxwaves][npix]; // distances truncated to whole pixels
double folded[maxwaves][foldlen];   // the sample each unfolded index selects

bool offset_in_table(int q)
{
    return x[q] >= 0 && x[q] <= foldedoffsets;
}

// Every wave in the 16-bit lanes, or none. Each wave's term adds at most
// its peak to the sum's magnitude, and at most 1 more in lane units: the
// sign of the sample's fraction.
bool all_in_lanes()
{
    double bound = 0.0;
    for (int q = 0; q < nolines; q++) {
        if (!in_lanes[q] || !offset_in_table(q))
            return false;
        bound += peak[q] + 1.0;
    }
    return bound < lanelimit;
}

void add_wave_folded(int *hts, int q, bool in_int_range)
{
    const double *g = folded[q] + x[q];
    const uint16_t *r = wholedist[q];
    if (in_int_range)
        for (int i = 0; i < npix; i++)
            hts[i] = static_cast<int>(double(hts[i]) + g[r[i]]);
    else
        for (int i = 0; i < npix; i++)
            hts[i] = trunc_int(double(hts[i]) + g[r[i]]);
}

void add_wave_exact(int *hts, int q)
{
    const float *d = &dists[q][0][0];
    const int offset = x[q];
    const float w = phasas[q];
    for (int i = 0; i < npix; i++)
        hts[i] = add_wave_term(hts[i], offset, w, lines[q], d[i]);
}

// Wave by wave: the folded table where the offset lies in it, the exact
// path elsewhere.
void render_waves(int16_t *hts)
{
    static int sums[npix];
    std::fill(std::begin(sums), std::end(sums), 0);
    double bound = 0.0;
    for (int q = 0; q < nolines; q++) {
        bound += peak[q];
        if (in_folded_reach[q] && offset_in_table(q))
            add_wave_folded(sums, q, bound < intreach);
        else
            add_wave_exact(sums, q);
    }
    for (int i = 0; i < npix; i++)
        hts[i] = static_cast<int16_t>(sums[i]); // the low 16 bits: modular since C++20
}

} // namespace

Kernel kernel_for(CpuFeatures cpu)
{
    if (cpu.simd128)
        return Kernel::simd128;
    if (cpu.avx2)
        return Kernel::avx2;
    if (cpu.ssse3)
        return Kernel::ssse3;
    return Kernel::waves;
}

CpuFeatures this_cpu()
{
#if defined(__x86_64__) || defined(__i386__)
    return {__builtin_cpu_supports("ssse3") != 0, __builtin_cpu_supports("avx2") != 0, false};
#elif defined(__wasm_simd128__)
    return {false, false, true};
#else
    return {false, false, false};
#endif
}

Kernel best_kernel()
{
    return kernel_for(this_cpu());
}

void prepare_wave(int q)
{
    const float *d = &dists[q][0][0];
    in_folded_reach[q] = true;
    for (int i = 0; i < npix; i++) {
        if (!(d[i] >= 0.0f && d[i] < float(foldreach))) {
            in_folded_reach[q] = false;
            break;
        }
        wholedist[q][i] = static_cast<uint16_t>(d[i]);
    }
    peak[q] = 0.0;
    for (float s : lines[q])
        peak[q] = std::isfinite(s) ? std::fmax(peak[q], std::fabs(double(s))) : INFINITY;
    if (!in_folded_reach[q]) { // drawn by the exact path alone
        in_lanes[q] = false;
        return;
    }
    for (int u = 0; u < foldlen; u++)
        folded[q][u] = sample_at(lines[q], fold_index(u, phasas[q]));
    in_lanes[q] = best_kernel() != Kernel::waves && prepare_lanes(q, folded[q], wholedist[q]);
}

void prepare_render()
{
    lane_kernel = best_kernel();
    for (int q = 0; q < nolines; q++)
        prepare_wave(q);
}

void render_fast(int16_t *hts)
{
    if (lane_kernel != Kernel::waves && all_in_lanes())
        render_lanes(hts, lane_kernel);
    else
        render_waves(hts);
}
