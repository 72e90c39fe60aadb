// The wave table: fifteen wave slots held as parallel arrays, and the
// synthesis that fills a slot's derived values and tables.
#pragma once

#include <climits>
#include <cmath>

constexpr int maxwaves = 15;    // wave slots in the table
constexpr int nosamples = 4320; // samples in one sample table
constexpr int scrw = 320;       // pixel columns
constexpr int scrh = 200;       // pixel rows
constexpr int movingwaves = 10; // slots whose phase offsets move; the rest stand still

extern int nolines; // number of entered waves, never above maxwaves

// Parameters, as entered (starts is always 0).
extern float amps[maxwaves];
extern float nums[maxwaves];
extern float wavespeeds[maxwaves];
extern float xpos[maxwaves];
extern float ypos[maxwaves];
extern float starts[maxwaves];

// Derived by setline.
extern float phases[maxwaves];            // period, in samples
extern float phasas[maxwaves];            // wrap length, in samples
extern float lines[maxwaves][nosamples];  // sample table
extern float dists[maxwaves][scrw][scrh]; // distance field [column][row]

// Animated by the frame loop.
extern int x[maxwaves]; // phase offset, in samples

// Truncate toward zero to a 32-bit integer, defined for every input:
// NaN gives 0, values beyond the 32-bit range saturate. Inline: every
// pixel of the plain path takes it twice a wave.
inline int trunc_int(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return INT_MAX;
    if (v <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// The steps of the synthesis, each rounded to float where it is stored.
float wave_period(float num, float wav);  // 270 x wav / num
float table_periods(float period);        // 4320 / period
float wrap_length(float period);          // table_periods x period
float angular_step(float num, float wav); // radians per sample

void setline(int line, float amp, float num, float start, float wav);
void build_tables();
void reset_phases();
void zero_wave_table(); // the table as the program starts with it: every slot and nolines 0
