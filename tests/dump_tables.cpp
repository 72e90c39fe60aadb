// Writes everything the picture is made of, for a table of wave sets, so
// that builds for different processors can be compared byte for byte:
// each wave's period, wrap length, sample table and distance field, and a
// few frames' phase offsets and pixel sums from the plain and the fast
// paths; and the sample formula's doubles, the sines and their products
// with the amplitude before they are rounded to float, which must match
// to the bit as well, as the sine is the program's own.
// Usage: dump_tables FILE
//
// The file is a sequence of records, each a 32-byte label, a type byte
// ('f' float, 'i' 32-bit int, 'h' 16-bit int, 'd' double), three zero
// bytes, a 32-bit count and that many values, all in the processor's own
// byte order.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "core/picture.h"
#include "core/render.h"
#include "core/sine.h"
#include "core/waves.h"
#include "support.h"

namespace {

struct WaveParams {
    float amp, num, speed, cx, cy;
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Twelve waves along a diagonal, and fifteen over the whole screen.
std::vector<WaveParams> diagonal(int n)
{
    std::vector<WaveParams> set;
    for (int i = 0; i < n; i++)
        set.push_back({12.0f, float(3 + i % 5), float(1 + i % 3), float(25 * i + 10), float(15 * i + 20)});
    return set;
}

std::vector<WaveParams> spread(int n, float amp)
{
    std::vector<WaveParams> set;
    for (int i = 0; i < n; i++)
        set.push_back({amp, 2.5f + 3.1f * float(i), (i % 2 ? -1.0f : 1.0f) * (0.7f + 1.3f * float(i)),
                       float(i * 37 % 320) + 0.25f, float(i * 53 % 200) + 0.5f});
    return set;
}

const std::vector<std::vector<WaveParams>> wave_sets = {
    // typical
    {{50, 5, 2, 160, 100}},
    {{50, 5, -2, 160, 100}},
    {{40, 12, 2, 100, 100}, {40, 12, 2, 220, 100}},
    {{40, 12, 2, 100, 100}, {40, 12, -2, 220, 100}},
    {{25, 8, 2, 220, 100},
     {25, 8, -2, 178.5f, 157.1f},
     {25, 8, 4, 111.5f, 135.3f},
     {25, 8, 1, 111.5f, 64.7f},
     {25, 8, -1, 178.5f, 42.9f}},
    {{120, 5, 2, 160, 100}},
    {{50, 3, 1, -200, 100}, {50, 3, 1, 520, 100}},
    diagonal(12),
    spread(15, 8),
    {{0, 5, 2, 160, 100}},
    {},
    // periods that do not divide the table, fractional speeds and centres
    {{50, 7, 2, 160, 100}},
    {{50, 5, 3, 160, 100}},
    {{50, 16, 2, 0, 0}},
    {{30, 3, 2, 160.3f, 100.7f}},
    {{40, 5, -3, 60, 50}, {30, 7, 1.5f, 250, 150}, {30, 3, 2, 160.3f, 100.7f}},
    {{50, 2.7f, 1.3f, 33.3f, 177.7f}, {35, 4.1f, -2.9f, 301.1f, 12.9f}},
    {{50, 5, 20, 0, 0}, {50, 50, -20, 320, 200}},
    {{200, 50, 20, 319, 199}},
    {{50, 50, 0.1f, 160, 100}},
    {{50, 0.01f, 20, 160, 100}},
    // wrap lengths above and below 4320
    {{50, 1, 3.9f, 160, 100}},
    {{50, 39.5f, 2.4f, 160, 100}},
    {{50, 1, 3.9f, 10, 10}, {50, 39.5f, 2.4f, 310, 190}},
    // speeds that stand still, negative ones, and speeds past the wrap length
    {{50, 5, 0.5f, 160, 100}},
    {{50, 5, -0.5f, 160, 100}},
    {{50, 5, -7, 160, 100}},
    {{50, 5, -5000, 160, 100}},
    {{50, 5, 1e9f, 160, 100}},
    // negative frequencies and amplitudes
    {{50, -5, 2, 160, 100}},
    {{50, -5, -2, 160, 100}},
    {{-50, 5, 2, 160, 100}},
    // centres far away: the fold's larger steps, and beyond its reach
    {{50, 5, 2, 5000, 100}},
    {{50, 5, 2, 30000, -20000}},
    {{50, 5, 2, 3e9f, 100}},
    // sums beyond 16 bits and beyond 32 bits
    {{1e6f, 5, 2, 160, 100}, {1e6f, 7, -3, 10, 10}},
    {{3e9f, 5, 2, 160, 100}, {3e9f, 5, 2, 160, 100}},
    // no period: a zero or vanishing frequency, an infinite one
    {{50, 0, 2, 160, 100}},
    {{50, 1e-37f, 2, 160, 100}},
    {{50, inf, 2, 160, 100}},
    // not numbers and infinities
    {{nan, 5, 2, 160, 100}},
    {{50, nan, 2, 160, 100}},
    {{50, 5, nan, 160, 100}},
    {{50, 5, 2, nan, 100}},
    {{inf, 5, 2, 160, 100}},
    {{50, 5, inf, 160, 100}},
    {{50, 5, -inf, 160, 100}},
    {{50, 5, 2, inf, -inf}},
    {{1e-40f, 5, 2, 160, 100}, {50, 5, 2, 160, 100}},
};

// Frames whose pictures are written, counted in phase advances.
constexpr int shown_frames[] = {1, 2, 97, 2161};

FILE *out;

constexpr size_t labelsize = 32; // with at least one terminating zero

struct Label {
    char text[labelsize];
};

// "s3 w1 lines": wave set 3, its wave 1's sample table; "s3 f97 x": the
// phase offsets of set 3 in frame 97.
Label label(int set, char part, int n, const char *what)
{
    Label l = {};
    std::snprintf(l.text, sizeof l.text, "s%d %c%d %s", set, part, n, what);
    return l;
}

void record(const Label &label, char type, const void *values, size_t count, size_t size)
{
    char head[labelsize + 8] = {}; // label, type, three zeros, count
    std::memcpy(head, label.text, labelsize);
    head[labelsize] = type;
    const auto n = static_cast<uint32_t>(count);
    std::memcpy(head + labelsize + 4, &n, sizeof n);
    std::fwrite(head, 1, sizeof head, out);
    std::fwrite(values, size, count, out);
}

void floats(const Label &label, const float *v, size_t n)
{
    record(label, 'f', v, n, sizeof *v);
}

// The sample formula as setline computes it (the start offset is 0):
// its sines, and their products with the amplitude before they are
// rounded to float.
void raw_samples(int s, int q)
{
    static double sines[nosamples], products[nosamples];
    const double k = angular_step(nums[q], wavespeeds[q]);
    for (int xx = 0; xx < nosamples; xx++) {
        sines[xx] = sine(double(xx) * k);
        products[xx] = sines[xx] * double(amps[q]);
    }
    record(label(s, 'w', q, "sines"), 'd', sines, nosamples, sizeof sines[0]);
    record(label(s, 'w', q, "products"), 'd', products, nosamples, sizeof products[0]);
}

void dump_set(int s, const std::vector<WaveParams> &set)
{
    zero_wave_table();
    nolines = static_cast<int>(set.size());
    for (int q = 0; q < nolines; q++) {
        amps[q] = set[q].amp;
        nums[q] = set[q].num;
        wavespeeds[q] = set[q].speed;
        xpos[q] = set[q].cx;
        ypos[q] = set[q].cy;
    }
    build_tables();
    reset_phases();
    prepare_render();

    for (int q = 0; q < nolines; q++) {
        floats(label(s, 'w', q, "phases"), &phases[q], 1);
        floats(label(s, 'w', q, "phasas"), &phasas[q], 1);
        floats(label(s, 'w', q, "lines"), lines[q], nosamples);
        raw_samples(s, q);
        floats(label(s, 'w', q, "dists"), &dists[q][0][0], size_t(scrw) * scrh);
    }

    static int plain[scrw * scrh];
    static int16_t fast[scrw * scrh];
    int done = 0;
    for (int frame : shown_frames) {
        for (; done < frame; done++)
            advance_phases();
        render_plain(plain);
        render_fast(fast);
        record(label(s, 'f', frame, "x"), 'i', x, maxwaves, sizeof x[0]);
        record(label(s, 'f', frame, "plain"), 'i', plain, std::size(plain), sizeof plain[0]);
        record(label(s, 'f', frame, "fast"), 'h', fast, std::size(fast), sizeof fast[0]);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dump_tables FILE\n");
        return 2;
    }
    out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    for (size_t s = 0; s < wave_sets.size(); s++)
        dump_set(static_cast<int>(s), wave_sets[s]);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
