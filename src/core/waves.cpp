// Wave table and wave synthesis.
#include "core/waves.h"

#include "core/sine.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>

int nolines;
float amps[maxwaves];
float nums[maxwaves];
float wavespeeds[maxwaves];
float xpos[maxwaves];
float ypos[maxwaves];
float starts[maxwaves];
float phases[maxwaves];
float phasas[maxwaves];
float lines[maxwaves][nosamples];
float dists[maxwaves][scrw][scrh];
int x[maxwaves];

// Every formula below is evaluated in double from the stored floats and
// rounded to float once, where it is stored.
float wave_period(float num, float wav)
{
    return static_cast<float>((540.0 / double(num)) * (double(wav) / 2.0));
}

float table_periods(float period)
{
    return static_cast<float>(4320.0 / double(period));
}

// 4320 up to rounding: the table is not cut to a whole number of periods.
float wrap_length(float period)
{
    return static_cast<float>(double(table_periods(period)) * double(period));
}

// Radians per sample, with a shortened pi over 180 (3.1415926 / 180).
float angular_step(float num, float wav)
{
    const float wvsp = static_cast<float>(2.0 / double(wav));
    const float g = static_cast<float>(double(num) * double(wvsp));
    return static_cast<float>((double(g) * 0.017453292222222222) / 1.5);
}

static void build_samples(int line, float amp, float num, float start, float wav)
{
    phases[line] = wave_period(num, wav);
    phasas[line] = wrap_length(phases[line]);
    const double k = angular_step(num, wav);
    for (int xx = 0; xx < nosamples; xx++)
        lines[line][xx] = static_cast<float>(sine((double(xx) + double(start)) * k) * double(amp));

    // A zero (or vanishing) frequency gives an infinite period and a wrap
    // length of 0 x infinity; such a wave has no visible ripples, so it is
    // kept silent with an ordinary wrap length and the frame loop stays defined.
    if (!std::isfinite(phasas[line])) {
        phasas[line] = float(nosamples);
        std::fill(std::begin(lines[line]), std::end(lines[line]), 0.0f);
    }
}

// The counters are floats, as the centre is: stepping by 1 is exact here.
static void build_distances(int line)
{
    // NOLINTNEXTLINE(cert-flp30-c,clang-analyzer-security.FloatLoopCounter)
    for (float px = 0.0f; px < float(scrw); px += 1.0f) {
        // NOLINTNEXTLINE(cert-flp30-c,clang-analyzer-security.FloatLoopCounter)
        for (float py = 0.0f; py < float(scrh); py += 1.0f) {
            double dx = double(px) - double(xpos[line]);
            double dy = double(py) - double(ypos[line]);
            dx = dx * dx;
            dy = dy * dy;
            const float dist = static_cast<float>(dx + dy); // squared, rounded before the root
            const int rx = static_cast<int>(px);
            const int ry = static_cast<int>(py);
            dists[line][rx][ry] = static_cast<float>(std::sqrt(double(dist)));
        }
    }
}

void setline(int line, float amp, float num, float start, float wav)
{
    amps[line] = amp;
    nums[line] = num;
    starts[line] = start;
    wavespeeds[line] = wav;
    build_samples(line, amp, num, start, wav);
    build_distances(line);
}

void build_tables()
{
    for (int i = 0; i < nolines; i++)
        setline(i, amps[i], nums[i], starts[i], wavespeeds[i]);
}

void zero_wave_table()
{
    nolines = 0;
    for (float *a : {amps, nums, wavespeeds, xpos, ypos, starts, phases, phasas})
        std::fill(a, a + maxwaves, 0.0f);
    std::fill(&lines[0][0], &lines[0][0] + maxwaves * nosamples, 0.0f);
    std::fill(&dists[0][0][0], &dists[0][0][0] + maxwaves * scrw * scrh, 0.0f);
    std::fill(std::begin(x), std::end(x), 0);
}

// Only the moving slots are reset; the rest hold 0 from the start.
void reset_phases()
{
    for (int i = 0; i < movingwaves; i++)
        x[i] = 0;
}
