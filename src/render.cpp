// The frame's pixel sums, fast: waves outermost over a per-pixel sum
// buffer, each wave a look-up of its whole-pixel distance into a table of
// its samples already folded by the wrap length. The per-pixel order of the
// waves, and so the per-wave truncation, is the same as in pixel_sum.
//
// Ordinary frames go faster still in 16-bit lanes: a run of 16 rows of a
// column lies within 16 whole distances of the wave's centre, so the 16
// samples it needs are one window of the folded table, picked by byte
// shuffles instead of one load per pixel.
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RIPPLES_X86 1
#endif

#include "ripples.h"
#include "waves.h"

namespace {

constexpr int npix = scrw * scrh;
constexpr int maxoffset = 4330; // phase offsets the folded table covers
constexpr int fastreach = 2048; // distances below this take the fast path
constexpr int foldlen = maxoffset + fastreach;

constexpr int runlen = 16;                  // rows in a run
constexpr int padrows = 208;                // rows of a column, padded to whole runs
constexpr int runcolumn = padrows / runlen; // runs in a column
constexpr int runs = scrw * runcolumn;      // runs in the frame
constexpr int ringlimit = 8000;             // sums stay below this in 16-bit lanes
constexpr double fracgap = 0x1p-30;         // see ring_code

// Per wave, built by prepare_render.
bool fast[maxwaves];                // distance field fits the folded table
double peak[maxwaves];              // largest sample magnitude, inf if not finite
uint16_t wholedist[maxwaves][npix]; // distances truncated to whole pixels
double folded[maxwaves][foldlen];   // the sample each unfolded index selects

// For the 16-bit lanes, built by prepare_rings.
bool ringable[maxwaves];                    // every sample fits ring_code
uint16_t runbase[maxwaves][runs];           // smallest whole distance of each run
uint8_t runrel[maxwaves][runs * runlen];    // each pixel's whole distance above its base
bool runwide[maxwaves][runs];               // the run spans more than 16 distances
uint8_t codelo[maxwaves][foldlen + runlen]; // ring codes of the folded table, low bytes
uint8_t codehi[maxwaves][foldlen + runlen]; // and high bytes

// The folded table covers the wave's phase offset.
bool offset_in_table(int q)
{
    return x[q] >= 0 && x[q] <= maxoffset;
}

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

// The 16-bit lanes hold four times the sum, 4 x ht, and a sample s as its
// code 4 x trunc(s) + f, where f is the sign of its fraction (-1, 0 or 1).
// With ht a whole number below 2^13 and every fraction at least 2^-30 from
// 0 and from 1, the double sum ht + s never rounds onto or across a whole
// number, so trunc(ht + s) is the exact truncation, which in these units is
// 4 x ht + code rounded towards zero to a multiple of 4.
bool ring_code(double s, int16_t *code)
{
    const double whole = std::trunc(s);
    const double frac = s - whole;
    if (!(std::fabs(whole) < 8000.0))
        return false;
    if (frac != 0.0 && (std::fabs(frac) < fracgap || 1.0 - std::fabs(frac) < fracgap))
        return false;
    *code = static_cast<int16_t>(4 * int(whole) + (frac > 0.0 ? 1 : frac < 0.0 ? -1 : 0));
    return true;
}

int16_t ring_step(int16_t ht4, int16_t code)
{
    const int m = ht4 + code;
    return static_cast<int16_t>(m < 0 ? -(-m & ~3) : m & ~3);
}

void prepare_rings(int q)
{
    ringable[q] = fast[q];
    for (int u = 0; u < foldlen + runlen && ringable[q]; u++) {
        int16_t code = 0;
        ringable[q] = ring_code(folded[q][u < foldlen ? u : foldlen - 1], &code);
        codelo[q][u] = static_cast<uint8_t>(code & 0xff);
        codehi[q][u] = static_cast<uint8_t>((code >> 8) & 0xff);
    }
    if (!ringable[q])
        return;
    for (int b = 0; b < runs; b++) {
        const int rx = b / runcolumn, ry0 = (b % runcolumn) * runlen; // run b's first pixel
        int lo = 65535, hi = 0;
        for (int ry = ry0; ry < ry0 + runlen && ry < scrh; ry++) {
            const int r = wholedist[q][rx * scrh + ry];
            lo = r < lo ? r : lo;
            hi = r > hi ? r : hi;
        }
        runbase[q][b] = static_cast<uint16_t>(lo);
        runwide[q][b] = hi - lo >= runlen;
        for (int k = 0; k < runlen; k++) {
            const int ry = ry0 + k;
            const int rel = ry < scrh && !runwide[q][b] ? wholedist[q][rx * scrh + ry] - lo : 0;
            runrel[q][b * runlen + k] = static_cast<uint8_t>(rel);
        }
    }
}

int16_t code_at(int q, int u)
{
    return static_cast<int16_t>(codelo[q][u] | (codehi[q][u] << 8));
}

// A run whose distances spread too wide, one pixel at a time.
void add_wide_run(int16_t *ht, int q, int b)
{
    const int rx = b / runcolumn, ry0 = (b % runcolumn) * runlen; // run b's first pixel
    for (int ry = ry0; ry < ry0 + runlen && ry < scrh; ry++)
        ht[rx * padrows + ry] =
            ring_step(ht[rx * padrows + ry], code_at(q, x[q] + wholedist[q][rx * scrh + ry]));
}

void add_rings_plain(int16_t *ht, int q)
{
    for (int b = 0; b < runs; b++) {
        if (runwide[q][b]) {
            add_wide_run(ht, q, b);
            continue;
        }
        const int base = x[q] + runbase[q][b];
        for (int k = 0; k < runlen; k++)
            ht[b * runlen + k] = ring_step(ht[b * runlen + k], code_at(q, base + runrel[q][b * runlen + k]));
    }
}

#ifdef RIPPLES_X86
// ring_step on eight lanes: the magnitude cut to a multiple of 4, the sign put back.
__attribute__((target("ssse3"))) __m128i ring_step8(__m128i ht4, __m128i code)
{
    const __m128i m = _mm_add_epi16(ht4, code);
    return _mm_sign_epi16(_mm_and_si128(_mm_abs_epi16(m), _mm_set1_epi16(~3)), m);
}

template <typename V> const V *at(const void *p)
{
    return static_cast<const V *>(p);
}

__attribute__((target("ssse3"))) void add_run_ssse3(int16_t *ht, int q, int b)
{
    const int base = x[q] + runbase[q][b];
    const __m128i rel = _mm_loadu_si128(at<__m128i>(&runrel[q][b * runlen]));
    const __m128i lo = _mm_shuffle_epi8(_mm_loadu_si128(at<__m128i>(&codelo[q][base])), rel);
    const __m128i hi = _mm_shuffle_epi8(_mm_loadu_si128(at<__m128i>(&codehi[q][base])), rel);
    __m128i *h = reinterpret_cast<__m128i *>(&ht[b * runlen]);
    _mm_storeu_si128(h, ring_step8(_mm_loadu_si128(h), _mm_unpacklo_epi8(lo, hi)));
    _mm_storeu_si128(h + 1, ring_step8(_mm_loadu_si128(h + 1), _mm_unpackhi_epi8(lo, hi)));
}

__attribute__((target("ssse3"))) void add_rings_ssse3(int16_t *ht, int q)
{
    for (int b = 0; b < runs; b++) {
        if (runwide[q][b])
            add_wide_run(ht, q, b);
        else
            add_run_ssse3(ht, q, b);
    }
}

// ring_step on sixteen lanes.
__attribute__((target("avx2"))) __m256i ring_step16(__m256i ht4, __m256i code)
{
    const __m256i m = _mm256_add_epi16(ht4, code);
    return _mm256_sign_epi16(_mm256_and_si256(_mm256_abs_epi16(m), _mm256_set1_epi16(~3)), m);
}

// Two runs at once: the byte shuffle works within each 128-bit half, so
// each half holds one run's window of the table.
__attribute__((target("avx2"))) __m256i window_pair(const uint8_t *table, int base0, int base1)
{
    const __m256i w = _mm256_castsi128_si256(_mm_loadu_si128(at<__m128i>(table + base0)));
    return _mm256_inserti128_si256(w, _mm_loadu_si128(at<__m128i>(table + base1)), 1);
}

__attribute__((target("avx2"))) void add_rings_avx2(int16_t *ht, int q)
{
    const int offset = x[q]; // held here: the vector stores could alias x
    for (int b = 0; b < runs; b += 2) {
        if (runwide[q][b] || runwide[q][b + 1]) {
            for (int k = b; k < b + 2; k++) {
                if (runwide[q][k])
                    add_wide_run(ht, q, k);
                else
                    add_run_ssse3(ht, q, k);
            }
            continue;
        }
        const int base0 = offset + runbase[q][b], base1 = offset + runbase[q][b + 1];
        const __m256i rel = _mm256_loadu_si256(at<__m256i>(&runrel[q][b * runlen]));
        const __m256i lo = _mm256_shuffle_epi8(window_pair(codelo[q], base0, base1), rel);
        const __m256i hi = _mm256_shuffle_epi8(window_pair(codehi[q], base0, base1), rel);
        const __m256i first = _mm256_unpacklo_epi8(lo, hi), second = _mm256_unpackhi_epi8(lo, hi);
        __m256i *h = reinterpret_cast<__m256i *>(&ht[b * runlen]);
        _mm256_storeu_si256(
            h, ring_step16(_mm256_loadu_si256(h), _mm256_permute2x128_si256(first, second, 0x20)));
        _mm256_storeu_si256(
            h + 1, ring_step16(_mm256_loadu_si256(h + 1), _mm256_permute2x128_si256(first, second, 0x31)));
    }
}
#endif

void add_rings(int16_t *ht, int q)
{
    switch (ring_kernel) {
#ifdef RIPPLES_X86
    case 2:
        add_rings_avx2(ht, q);
        break;
    case 1:
        add_rings_ssse3(ht, q);
        break;
#endif
    default:
        add_rings_plain(ht, q);
    }
}

// Every wave in the 16-bit lanes, or none.
bool rings_fit()
{
    double bound = 0.0;
    for (int q = 0; q < nolines; q++) {
        if (!ringable[q] || !offset_in_table(q))
            return false;
        bound += peak[q] + 1.0;
    }
    return bound < ringlimit;
}

void render_rings(int *hts)
{
    static int16_t ht[scrw * padrows]; // 4 x the sums
    std::memset(ht, 0, sizeof ht);
    for (int q = 0; q < nolines; q++)
        add_rings(ht, q);
    for (int rx = 0; rx < scrw; rx++)
        for (int ry = 0; ry < scrh; ry++)
            hts[rx * scrh + ry] = ht[rx * padrows + ry] / 4;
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

int ring_kernel;

int best_ring_kernel()
{
#ifdef RIPPLES_X86
    if (__builtin_cpu_supports("avx2"))
        return 2;
    if (__builtin_cpu_supports("ssse3"))
        return 1;
#endif
    return 0;
}

void prepare_render()
{
    ring_kernel = best_ring_kernel();
    for (int q = 0; q < nolines; q++) {
        prepare_wave(q);
        prepare_rings(q);
    }
}

// The 16-bit lanes when every wave fits them. Otherwise wave by wave: the
// folded table where the offset lies in it and no sum so far can leave the
// 32-bit range (where truncation would saturate), the exact path elsewhere.
void render_fast(int *hts)
{
    if (rings_fit()) {
        render_rings(hts);
        return;
    }
    for (int i = 0; i < npix; i++)
        hts[i] = 0;
    double bound = 0.0;
    for (int q = 0; q < nolines; q++) {
        bound += peak[q];
        if (fast[q] && offset_in_table(q) && bound < 2147483000.0)
            add_wave_fast(hts, q);
        else
            add_wave_exact(hts, q);
    }
}
