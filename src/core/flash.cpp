// The flash check. Each frame is rendered as the screen gets it; each pixel's
// displayed grey is followed through the frames:
//  1. A change is a rise or a fall between two turning points of the
//     pixel's relative luminance, a turn being found once the luminance has
//     come back a tenth of the maximum from its extreme; smaller wobbles
//     neither turn nor count.
//  2. A change counts at the first frame where it spans a tenth of the
//     maximum with its darker end below 0.80.
//  3. A pixel flashes when, in some second of ticks, more than three pairs
//     of changes count, that is at least seven changes.
//  4. The picture flashes when flashing pixels fill more than a quarter of
//     some 10-degree field; the rate is the highest at which they still do.
#include "core/flash.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/picture.h"
#include "core/render.h"
#include "core/waves.h"

namespace {

constexpr int npix = scrw * scrh;
constexpr int nlevels = 64;

// Per pair of levels: the change between them spans a tenth (turns), and
// also has its darker end below 0.80 (counts).
bool turns[nlevels][nlevels];
bool counts[nlevels][nlevels];

// Relative luminance of a displayed 8-bit grey (sRGB).
double luminance(int grey)
{
    const double c = grey / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

void build_change_tables()
{
    for (int a = 0; a < nlevels; a++)
        for (int b = 0; b < nlevels; b++) {
            const double la = luminance(widened_grey(a)), lb = luminance(widened_grey(b));
            turns[a][b] = std::fabs(la - lb) >= 0.1;
            counts[a][b] = turns[a][b] && std::fmin(la, lb) < 0.80;
        }
}

// Each pixel's course: the turning point its current change started from,
// the extreme it has reached, its direction (0 before the first change),
// and whether the change has counted.
struct Course {
    uint8_t from, extreme;
    int8_t dir;
    bool counted;
};

// What the check works in, taken only while it runs: a picture's worth of
// courses, and per pixel one bit a frame where a change counted.
constexpr int words = (flash_frames + 63) / 64;
struct Work {
    int16_t hts[npix];
    Course course[npix];
    uint64_t counted[npix][words];
};

uint8_t most[npix]; // the most changes counted in any second

// Bits set among the first n of a pixel's frames.
int counted_before(const uint64_t *bits, int n)
{
    int c = 0;
    for (int k = 0; k < words && n > 64 * k; k++) {
        const int m = n - 64 * k;
        c += __builtin_popcountll(m >= 64 ? bits[k] : bits[k] & ((uint64_t(1) << m) - 1));
    }
    return c;
}

// A change counted at frame t, and the changes of the second up to t.
void count_change(uint64_t *bits, uint8_t &pixel_most, int t)
{
    bits[t / 64] |= uint64_t(1) << (t % 64);
    const int in_second =
        counted_before(bits, t + 1) - counted_before(bits, std::max(0, t + 1 - flash_window));
    pixel_most = std::max(pixel_most, static_cast<uint8_t>(in_second));
}

// The next frame's level: true when a change counts at it. Before the first
// change `from` and `extreme` hold the lowest and highest level seen.
bool follow(Course &c, uint8_t level)
{
    if (c.dir == 0) {
        c.from = std::min(c.from, level);
        c.extreme = std::max(c.extreme, level);
        if (turns[c.from][c.extreme]) {
            if (level == c.from) // falling: it started from the highest
                std::swap(c.from, c.extreme);
            c.dir = level == c.extreme && c.extreme > c.from ? 1 : -1;
        }
    } else if (c.dir > 0 ? level > c.extreme : level < c.extreme) {
        c.extreme = level;
    } else if (turns[c.extreme][level]) {
        c.from = c.extreme;
        c.extreme = level;
        c.dir = static_cast<int8_t>(-c.dir);
        c.counted = false;
    }
    if (c.dir == 0 || c.counted || !counts[c.from][c.extreme])
        return false;
    c.counted = true;
    return true;
}

// The most pixels with at least `changes` in a second inside one field.
int most_in_field(int changes)
{
    static int sums[scrw + 1][scrh + 1]; // pixels counted above and left of each corner
    for (int rx = 0; rx < scrw; rx++)
        for (int ry = 0; ry < scrh; ry++)
            sums[rx + 1][ry + 1] = sums[rx][ry + 1] + sums[rx + 1][ry] - sums[rx][ry] +
                                   (most[rx * scrh + ry] >= changes ? 1 : 0);
    int best = 0;
    for (int rx = 0; rx + field_w <= scrw; rx++)
        for (int ry = 0; ry + field_h <= scrh; ry++)
            best = std::max(best, sums[rx + field_w][ry + field_h] - sums[rx][ry + field_h] -
                                      sums[rx + field_w][ry] + sums[rx][ry]);
    return best;
}

bool fills_a_field(int changes)
{
    return 4 * most_in_field(changes) > field_w * field_h;
}

} // namespace

Flashing flash_check()
{
    const std::unique_ptr<Work> work(new (std::nothrow) Work);
    if (!work)
        return {false, false, 0.0, 0.0};
    build_change_tables();
    int saved[maxwaves];
    std::memcpy(saved, x, sizeof saved);
    std::memset(work->counted, 0, sizeof work->counted);
    std::memset(most, 0, sizeof most);
    uint8_t level_of[256]; // by the low 8 bits of a sum
    for (int h = 0; h < 256; h++)
        level_of[h] = static_cast<uint8_t>(ramp_level(colour_index(h) & 0xff));
    for (int t = 0; t < flash_frames; t++) {
        advance_phases(); // the running picture's first frame is one advance on
        render_fast(work->hts);
        for (int i = 0; i < npix; i++) {
            const uint8_t level = level_of[static_cast<uint8_t>(work->hts[i])];
            if (t == 0)
                work->course[i] = {level, level, 0, false};
            else if (follow(work->course[i], level))
                count_change(work->counted[i], most[i], t);
        }
    }
    std::memcpy(x, saved, sizeof saved);

    // The highest count of changes a second that still fills a field: the
    // fill only shrinks as the count grows, so halve the range.
    int low = 0, high = flash_window + 1; // fills at low, not at high
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (fills_a_field(mid) ? low : high) = mid;
    }
    int flashing = 0;
    for (int i = 0; i < npix; i++)
        flashing += most[i] >= flashing_changes ? 1 : 0;
    return {true, low >= flashing_changes, low / 2.0, double(flashing) / npix};
}

const uint8_t *flash_changes()
{
    return most;
}
