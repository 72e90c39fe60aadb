// Wave parameters and phase offsets straight from the bytes, then a few
// frames drawn by every fast kernel this processor has, which must equal
// the plain per-pixel path: on every pixel when the frame is cheap and the
// folded tables draw it, on a sample of pixels otherwise (whole rows and
// columns, a corner of every tile, and the rings where the unfolded index
// meets a multiple of the wrap length). The phase advance and the fold are
// held to what they promise on the way.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "core/lanes.h"
#include "core/picture.h"
#include "core/render.h"
#include "core/waves.h"

namespace {

constexpr int npix = scrw * scrh;
// Up to this many waves, all in the folded tables, every pixel of the
// first frame is compared; up to crosswaves, the waves kernel draws the
// first frame beside the lanes.
constexpr int fullwaves = 1;
constexpr int crosswaves = 3;
constexpr int maxframes = 3;

// Values where the arithmetic changes behaviour, for each parameter: the
// prompts' examples, the 16-bit lanes' limit on the sum, periods that
// overflow, speeds next to the wrap length, centres that put pixels next
// to the fast path's reach of 2048 or past the fold's, and the float and
// int32 ranges.
const float amp_marks[] = {0.0f,    0.5f,    1.0f,     50.0f,    200.0f,   533.33f,       1000.0f, 4000.0f,
                           7999.0f, 8000.0f, 16383.0f, 32767.0f, 65536.0f, 2147483648.0f, FLT_MAX};
const float num_marks[] = {0.0f,  0.5f,    1.0f,    5.0f,         7.0f,  39.5f,
                           50.0f, FLT_MIN, FLT_MAX, FLT_TRUE_MIN, 1e-30f};
const float speed_marks[] = {0.5f,  1.0f,    1.5f,    2.0f,    2.4f,    3.9f,          7.0f,
                             20.0f, 4319.0f, 4320.0f, 4330.0f, 8640.0f, 2147483648.0f, FLT_MAX};
const float centre_marks[] = {0.0f,    100.0f,  160.0f,  199.0f,   319.0f,   -1728.0f,      2048.0f,
                              2248.0f, 2367.0f, 4320.0f, 25920.0f, 30240.0f, 2147483648.0f, FLT_MAX};

// Each wave costs whole frames of the fast renderer, so most inputs have
// few waves, and many waves draw fewer frames. A wave beyond the fold's
// reach costs about three: the exact path draws it, pixel by pixel.
const int few_waves[] = {-1, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3};
constexpr int wave_frames = 4; // wave costs times frames drawn, at most, beyond one frame
constexpr int exact_cost = 3;

const int offset_marks[] = {0,
                            1,
                            foldreach,
                            3943,
                            4319,
                            4320,
                            4321,
                            foldedoffsets,
                            foldedoffsets + 1,
                            foldedoffsets + foldreach,
                            8640,
                            12960,
                            25920,
                            30240,
                            INT_MAX,
                            INT_MIN};

// A mark, moved by a few whole steps and a few units in the last place,
// either sign.
template <size_t n> float near_mark(FuzzedDataProvider &in, const float (&marks)[n])
{
    const double v = double(in.PickValueInArray(marks)) + in.ConsumeIntegralInRange(-8, 8);
    float f = static_cast<float>(in.ConsumeBool() ? -v : v); // FLT_MAX + 8 stays finite
    for (int steps = in.ConsumeIntegralInRange(-3, 3); steps != 0; steps += steps > 0 ? -1 : 1)
        f = std::nextafter(f, steps > 0 ? INFINITY : -INFINITY);
    return f;
}

// Most values lie where the fast paths work, since those are the ones
// with most to get wrong; the rest go anywhere.
template <size_t n> float any_float(FuzzedDataProvider &in, const float (&marks)[n])
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: // also where the bytes have run out
    case 1:
    case 2:
        return float(in.ConsumeIntegralInRange(-20, 320));
    case 3:
    case 4:
        return in.ConsumeFloatingPointInRange(-400.0f, 400.0f);
    case 5:
    case 6:
        return near_mark(in, marks);
    default:
        return std::bit_cast<float>(in.ConsumeIntegral<uint32_t>()); // NaN payloads, infinities, denormals
    }
}

// A quarter of the centres come from anywhere, marks and raw bits
// included; the rest lie on or near the screen, where the fold's reach
// covers every pixel. Beyond it every wave takes the same exact path.
float any_centre(FuzzedDataProvider &in)
{
    if (in.ConsumeIntegralInRange(0, 3) == 0)
        return any_float(in, centre_marks);
    return in.ConsumeBool() ? float(in.ConsumeIntegralInRange(-20, 320))
                            : in.ConsumeFloatingPointInRange(-400.0f, 400.0f);
}

// Most offsets lie in the folded table, where the fast paths work; every
// offset beyond it takes the same exact per-pixel path, which costs a
// whole pass of the plain path's arithmetic, so fewer go there.
int any_offset(FuzzedDataProvider &in)
{
    const int pick = in.ConsumeIntegralInRange(0, 31);
    if (pick <= 28) // also where the bytes have run out
        return in.ConsumeIntegralInRange(0, foldedoffsets);
    if (pick <= 30) { // both edges of the table, its multiples, the int32 ends
        const long long v = (long long)in.PickValueInArray(offset_marks) + in.ConsumeIntegralInRange(-16, 16);
        return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
    }
    return in.ConsumeIntegral<int>();
}

void check(bool holds)
{
    if (!holds)
        abort();
}

// The fold brings every index from 0 up to 7 x W into 0..W.
void check_fold(float w)
{
    const double wd = w;
    for (int k = 0; k <= 7; k++)
        for (int d = -1; d <= 1; d++) {
            const int c = trunc_int(k * wd) + d;
            if (c >= 0 && c <= 7.0 * wd)
                check(fold_index(c, w) >= 0 && fold_index(c, w) <= wd);
        }
}

// After an advance every moving offset is at least 0, and an offset that
// lay in its slot's range stays there: 0..trunc(W) for a positive speed,
// 0..W with W excluded for a negative one, where the speed is at most W.
void advance_and_check()
{
    int before[maxwaves];
    for (int i = 0; i < maxwaves; i++)
        before[i] = x[i];
    advance_phases();
    for (int i = 0; i < movingwaves; i++) {
        check(x[i] >= 0);
        const double s = wavespeeds[i], w = phasas[i];
        if (!(std::fabs(s) <= w))
            continue;
        if (s > 0 && before[i] >= 0 && before[i] <= trunc_int(w))
            check(x[i] <= trunc_int(w));
        if (s < 0 && before[i] >= 0 && before[i] < w)
            check(x[i] < w);
    }
    for (int i = movingwaves; i < maxwaves; i++)
        check(x[i] == before[i]);
}

// The pixels compared when the frame is dear.
struct Sample {
    std::vector<int> pixels;
    uint32_t seen[npix] = {};
    uint32_t stamp = 0;

    void add(int rx, int ry)
    {
        if (rx < 0 || rx >= scrw || ry < 0 || ry >= scrh || seen[rx * scrh + ry] == stamp)
            return;
        seen[rx * scrh + ry] = stamp;
        pixels.push_back(rx * scrh + ry);
    }
};

// Pixels within about a pixel of distance r from (cx, cy): a point or two
// of the circle in every column and every row it crosses.
void add_circle(Sample &s, double cx, double cy, double r)
{
    if (!(r >= 0.0 && r < 1e6) || !std::isfinite(cx) || !std::isfinite(cy))
        return;
    for (int pass = 0; pass < 2; pass++) {
        const double along = pass ? cy : cx, across = pass ? cx : cy;
        const int n = pass ? scrh : scrw;
        for (int a = 0; a < n; a++) {
            const double h = r * r - (a - along) * (a - along);
            if (h < 0.0)
                continue;
            for (double b : {across - std::sqrt(h), across + std::sqrt(h)}) {
                if (!(b > -2.0 && b < n + 2.0))
                    continue;
                for (int e = int(std::floor(b)) - 1; e <= int(std::floor(b)) + 1; e++)
                    pass ? s.add(e, a) : s.add(a, e);
            }
        }
    }
}

void choose_sample(Sample &s, const int rows[2], const int cols[2], int frame)
{
    s.pixels.clear();
    s.stamp++;
    for (int i = 0; i < 2; i++) {
        for (int rx = 0; rx < scrw; rx++)
            s.add(rx, rows[i]);
        for (int ry = 0; ry < scrh; ry++)
            s.add(cols[i], ry);
    }
    for (int tx = 0; tx < scrw; tx += 4)
        for (int ty = 0; ty < scrh; ty += 4) {
            const int corner = (tx / 4 + ty / 4 + frame) % 4;
            s.add(tx + 3 * (corner & 1), ty + 3 * (corner >> 1));
        }
    for (int q = 0; q < nolines; q++)
        for (int k = 1; k <= 7; k++)
            add_circle(s, xpos[q], ypos[q], k * double(phasas[q]) - x[q]);
}

// The kernels' frames equal each other on every pixel, and the first
// equals the plain path on the pixels given, or on every pixel.
void check_frame(int first_kernel, int last_kernel, const std::vector<int> *pixels)
{
    static int plain[npix];
    static int16_t first[npix], quick[npix];
    lane_kernel = static_cast<Kernel>(first_kernel);
    render_fast(first);
    for (int k = first_kernel + 1; k <= last_kernel; k++) {
        lane_kernel = static_cast<Kernel>(k);
        render_fast(quick);
        check(std::memcmp(quick, first, sizeof quick) == 0);
    }
    if (pixels == nullptr) {
        render_plain(plain);
        for (int i = 0; i < npix; i++)
            check(first[i] == static_cast<int16_t>(plain[i]));
        return;
    }
    for (int i : *pixels)
        check(first[i] == static_cast<int16_t>(pixel_sum(i / scrh, i % scrh)));
}

struct Wave {
    float amp, num, speed, cx, cy;
};

bool in_reach[maxwaves]; // every distance of the slot lies in 0..foldreach, foldreach excluded

double peak[maxwaves]; // the slot's largest sample magnitude, inf if one is not finite

double largest_sample(int q)
{
    double largest = 0.0;
    for (float s : lines[q])
        largest = std::isfinite(s) ? std::fmax(largest, std::fabs(double(s))) : INFINITY;
    return largest;
}

bool distances_in_reach(int q)
{
    for (float d : std::span(&dists[q][0][0], npix))
        if (!(d >= 0.0f && d < float(foldreach)))
            return false;
    return true;
}

// A wave outside the folded table (its offset or a distance, as render.h
// draws the line) takes the exact per-pixel path, which is the plain path's
// own arithmetic; the sample is enough to show that the frame took it.
bool in_folded_tables()
{
    for (int q = 0; q < nolines; q++)
        if (!in_reach[q] || x[q] < 0 || x[q] > foldedoffsets)
            return false;
    return true;
}

// The lanes take a frame only when it lies in the folded tables and its
// waves' peaks, each plus 1, add up to less than lanelimit. Otherwise every
// kernel draws it wave by wave, the same way, so one kernel does.
bool lanes_may_draw()
{
    double bound = 0.0;
    for (int q = 0; q < nolines; q++)
        bound += peak[q] + 1.0;
    return in_folded_tables() && bound < lanelimit;
}

// A slot as setline left it: its parameters and what it derived from them.
struct Slot {
    Wave wave;
    float period, wrap;
};

void enter_slot(int i, const Slot &s)
{
    amps[i] = s.wave.amp;
    nums[i] = s.wave.num;
    wavespeeds[i] = s.wave.speed;
    xpos[i] = s.wave.cx;
    ypos[i] = s.wave.cy;
    starts[i] = 0.0f;
    phases[i] = s.period;
    phasas[i] = s.wrap;
}

// The wave table and the renderer's preparation for these waves. Both
// cost more than a frame and depend on a slot's parameters alone, and
// most inputs are a small change of the input before, so a slot built
// last time from the same parameters, bit for bit, keeps its tables. A
// slot beyond the waves reads 0 everywhere, as at the start; only its
// tables, which nothing reads, are kept for later.
void build(const Wave *waves, int count)
{
    static Slot built[maxwaves];
    static bool ready[maxwaves];
    for (int i = 0; i < maxwaves; i++) {
        if (i >= count) {
            enter_slot(i, Slot{});
        } else if (ready[i] && std::memcmp(&built[i].wave, &waves[i], sizeof(Wave)) == 0) {
            enter_slot(i, built[i]);
        } else {
            xpos[i] = waves[i].cx;
            ypos[i] = waves[i].cy;
            setline(i, waves[i].amp, waves[i].num, 0.0f, waves[i].speed);
            prepare_wave(i);
            in_reach[i] = distances_in_reach(i);
            peak[i] = largest_sample(i);
            built[i] = Slot{waves[i], phases[i], phasas[i]};
            ready[i] = true;
        }
    }
    nolines = count;
}

// Each wave reads its parameters from a record of its own at the front of
// the input (the rest is read from the back), so that a change of a byte
// changes one wave, and the other slots keep their tables.
constexpr size_t wavebytes = 32; // more than five values ever take

Wave any_wave(FuzzedDataProvider &in)
{
    Wave w;
    w.amp = any_float(in, amp_marks);
    w.num = any_float(in, num_marks);
    const float speed = any_float(in, speed_marks);
    w.speed = speed == 0.0f ? 1.0f : speed; // a speed of 0 is entered as 1
    w.cx = any_centre(in);
    w.cy = any_centre(in);
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int count = in.ConsumeIntegralInRange(0, 15) == 15 ? in.ConsumeIntegralInRange(4, maxwaves)
                                                             : in.PickValueInArray(few_waves);
    const int asked_frames = in.ConsumeIntegralInRange(1, maxframes);
    const int rows[2] = {in.ConsumeIntegralInRange(0, scrh - 1), in.ConsumeIntegralInRange(0, scrh - 1)};
    const int cols[2] = {in.ConsumeIntegralInRange(0, scrw - 1), in.ConsumeIntegralInRange(0, scrw - 1)};
    int offsets[maxwaves];
    for (int &offset : offsets)
        offset = any_offset(in);
    Wave waves[maxwaves];
    for (int i = 0; i < count; i++) {
        const std::vector<uint8_t> record = in.ConsumeBytes<uint8_t>(wavebytes);
        FuzzedDataProvider wave(record.data(), record.size());
        waves[i] = any_wave(wave);
    }

    build(waves, count);
    int cost = 0;
    for (int i = 0; i < count; i++)
        cost += in_reach[i] ? 1 : exact_cost;
    const int frames = std::min(asked_frames, std::clamp(wave_frames / std::max(cost, 1), 1, maxframes));
    for (int i = 0; i < count; i++)
        check_fold(phasas[i]);
    std::memcpy(x, offsets, sizeof x);
    // Every kernel draws the first frame, from offsets the input chose
    // freely, except that with many waves the lanes kernels, which are the
    // ones a frame the lanes can take goes to, are held to each other and
    // to the sample; the waves kernel draws every frame they cannot take.
    // The later frames, after real advances, go to the kernels in turn.
    static Sample sample;
    const int kernels = static_cast<int>(best_kernel()) + 1;
    for (int f = 0; f < frames; f++) {
        const bool lanes = lanes_may_draw();
        const int first = f > 0 ? f % kernels : lanes && nolines > crosswaves ? std::min(1, kernels - 1) : 0;
        const int last = f == 0 && lanes ? kernels - 1 : first;
        if (f == 0 && nolines <= fullwaves && in_folded_tables()) {
            check_frame(first, last, nullptr);
        } else {
            choose_sample(sample, rows, cols, f);
            check_frame(first, last, &sample.pixels);
        }
        advance_and_check();
    }
    return 0;
}
