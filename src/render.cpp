// The frame's pixel sums, fast: a look-up of each pixel's whole-pixel
// distance into a table of the wave's samples already folded by the wrap
// length. Every pixel still takes the waves in slot order, so the per-wave
// truncation is the same as in pixel_sum.
//
// Ordinary frames go faster still in 16-bit lanes. The pixels of a tile of
// 4 x 4 lie at most 4.3 apart, so their whole distances from a wave's
// centre span at most 6 values: the 16 samples the tile needs come from
// one 16-byte window of 8 entries of the folded table, picked by a byte
// shuffle instead of one load per pixel. Blocks of eight tiles keep their
// sums in registers while every wave is added; the data each block reads
// is laid out in the order it is read.
#include <cmath>
#include <cstdint>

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

constexpr int tileside = 4;                  // a tile is 4 columns by 4 rows
constexpr int tilelen = tileside * tileside; // pixels in a tile, one per 16-bit lane
constexpr int windowlen = 8;                 // codes in a 16-byte window
constexpr int stripw = scrw / tileside;      // strips of 4 whole columns
constexpr int striptiles = scrh / tileside;  // tiles down a strip
constexpr int tiles = stripw * striptiles;   // tiles in the frame
constexpr int blocktiles = 8;                // tiles summed together, waves innermost
constexpr int blocks = tiles / blocktiles;   // blocks may run on into the next strip
static_assert(striptiles % 2 == 0 && blocktiles % 2 == 0, "tiles pair off within a strip");
constexpr int ringlimit = 8000;     // sums stay below this in 16-bit lanes
constexpr double fracgap = 0x1p-30; // see ring_code

// Per wave, built by prepare_render.
bool fast[maxwaves];                // distance field fits the folded table
double peak[maxwaves];              // largest sample magnitude, inf if not finite
uint16_t wholedist[maxwaves][npix]; // distances truncated to whole pixels
double folded[maxwaves][foldlen];   // the sample each unfolded index selects

// For the 16-bit lanes, built by prepare_rings. The tile data is stored
// block by block, and within a block wave by wave, in the order the
// kernels read it (see tile_entry).
bool ringable[maxwaves];                                       // every sample fits ring_code
uint16_t tilebase[blocks * maxwaves][blocktiles];              // smallest whole distance of each tile
uint8_t tilepick[blocks * maxwaves][2 * blocktiles * tilelen]; // bytes 2r, 2r + 1 pick code r
int16_t codes[maxwaves][foldlen + windowlen];                  // ring codes of the folded table
const int16_t *window[maxwaves];                               // each wave's codes from its offset on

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

// Where wave q's data for a block lies.
int tile_entry(int block, int q)
{
    return block * nolines + q;
}

// Pixel k of tile t: lanes run down each of the tile's four columns in turn.
int tile_pixel(int t, int k)
{
    const int rx = t / striptiles * tileside + k / tileside;
    const int ry = t % striptiles * tileside + k % tileside;
    return rx * scrh + ry;
}

// One tile of wave q: its base and its pixels' shuffle indices, or false
// when its whole distances spread over more than one window.
bool prepare_tile(int q, int t)
{
    int r[tilelen], lo = 65535, hi = 0;
    for (int k = 0; k < tilelen; k++) {
        r[k] = wholedist[q][tile_pixel(t, k)];
        lo = r[k] < lo ? r[k] : lo;
        hi = r[k] > hi ? r[k] : hi;
    }
    if (hi - lo >= windowlen)
        return false;
    const int entry = tile_entry(t / blocktiles, q), slot = t % blocktiles;
    tilebase[entry][slot] = static_cast<uint16_t>(lo);
    for (int k = 0; k < tilelen; k++) {
        tilepick[entry][2 * (slot * tilelen + k)] = static_cast<uint8_t>(2 * (r[k] - lo));
        tilepick[entry][2 * (slot * tilelen + k) + 1] = static_cast<uint8_t>(2 * (r[k] - lo) + 1);
    }
    return true;
}

void prepare_rings(int q)
{
    ringable[q] = fast[q];
    for (int u = 0; u < foldlen + windowlen && ringable[q]; u++)
        ringable[q] = ring_code(folded[q][u < foldlen ? u : foldlen - 1], &codes[q][u]);
    if (!ringable[q])
        return;
    // A true distance field always fits; one that did not would leave the
    // wave to the per-wave path.
    for (int t = 0; t < tiles && ringable[q]; t++)
        ringable[q] = prepare_tile(q, t);
}

// A block, as the vector kernels read it.
void sum_block_tiles(int16_t *hts, int block)
{
    int16_t ht4[blocktiles * tilelen] = {};
    for (int q = 0; q < nolines; q++) {
        const uint16_t *base = tilebase[tile_entry(block, q)];
        const uint8_t *pick = tilepick[tile_entry(block, q)];
        for (int i = 0; i < blocktiles * tilelen; i++)
            ht4[i] = ring_step(ht4[i], window[q][base[i / tilelen] + pick[2 * i] / 2]);
    }
    for (int i = 0; i < blocktiles * tilelen; i++)
        hts[tile_pixel(block * blocktiles + i / tilelen, i % tilelen)] = static_cast<int16_t>(ht4[i] / 4);
}

#ifdef RIPPLES_X86
template <typename V> const V *at(const void *p)
{
    return static_cast<const V *>(p);
}

// ring_step on eight lanes: the magnitude cut to a multiple of 4, the sign put back.
__attribute__((target("ssse3"))) __m128i ring_step8(__m128i ht4, __m128i code)
{
    const __m128i m = _mm_add_epi16(ht4, code);
    return _mm_sign_epi16(_mm_and_si128(_mm_abs_epi16(m), _mm_set1_epi16(~3)), m);
}

// A tile's two left or two right columns: four rows of each, 4 x ht to ht.
__attribute__((target("ssse3"))) void store_columns(int16_t *column, __m128i ht4)
{
    const __m128i ht = _mm_srai_epi16(ht4, 2); // exact: ht4 is a multiple of 4
    _mm_storel_epi64(reinterpret_cast<__m128i *>(column), ht);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(column + scrh), _mm_unpackhi_epi64(ht, ht));
}

// Tile t's first pixel.
int16_t *tile_origin(int16_t *hts, int t)
{
    return hts + tile_pixel(t, 0);
}

__attribute__((target("ssse3"))) void sum_block_ssse3(int16_t *hts, int block)
{
    __m128i left[blocktiles], right[blocktiles]; // a tile's first two columns, and its last two
    for (int j = 0; j < blocktiles; j++)
        left[j] = right[j] = _mm_setzero_si128();
    for (int q = 0; q < nolines; q++) {
        const uint16_t *base = tilebase[tile_entry(block, q)];
        const __m128i *pick = at<__m128i>(tilepick[tile_entry(block, q)]);
        for (int j = 0; j < blocktiles; j++) {
            const __m128i w = _mm_loadu_si128(at<__m128i>(window[q] + base[j]));
            left[j] = ring_step8(left[j], _mm_shuffle_epi8(w, _mm_loadu_si128(pick + 2 * j)));
            right[j] = ring_step8(right[j], _mm_shuffle_epi8(w, _mm_loadu_si128(pick + 2 * j + 1)));
        }
    }
    for (int j = 0; j < blocktiles; j++) {
        int16_t *origin = tile_origin(hts, block * blocktiles + j);
        store_columns(origin, left[j]);
        store_columns(origin + 2 * scrh, right[j]);
    }
}

// ring_step on sixteen lanes.
__attribute__((target("avx2"))) __m256i ring_step16(__m256i ht4, __m256i code)
{
    const __m256i m = _mm256_add_epi16(ht4, code);
    return _mm256_sign_epi16(_mm256_and_si256(_mm256_abs_epi16(m), _mm256_set1_epi16(~3)), m);
}

// A tile's sixteen codes: its window in both 128-bit halves, since the
// byte shuffle works within each half.
__attribute__((target("avx2"))) __m256i tile_codes(const int16_t *w, const __m256i *pick)
{
    const __m256i both = _mm256_broadcastsi128_si256(_mm_loadu_si128(at<__m128i>(w)));
    return _mm256_shuffle_epi8(both, _mm256_loadu_si256(pick));
}

// Two tiles, one above the other, 4 x ht to ht: eight rows of each of
// their four columns. Each 64-bit quarter of a tile is one column.
__attribute__((target("avx2"))) void store_tiles(int16_t *origin, __m256i upper4, __m256i lower4)
{
    const __m256i upper = _mm256_srai_epi16(upper4, 2), lower = _mm256_srai_epi16(lower4, 2); // exact
    const __m256i even = _mm256_unpacklo_epi64(upper, lower); // columns 0 and 2
    const __m256i odd = _mm256_unpackhi_epi64(upper, lower);  // columns 1 and 3
    const __m128i column[tileside] = {_mm256_castsi256_si128(even), _mm256_castsi256_si128(odd),
                                      _mm256_extracti128_si256(even, 1), _mm256_extracti128_si256(odd, 1)};
    for (int c = 0; c < tileside; c++)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(origin + c * scrh), column[c]);
}

// The eight tiles of a block, added wave by wave. The sums are named one
// by one so that they stay in registers.
__attribute__((target("avx2"))) void sum_block_avx2(int16_t *hts, int block)
{
    __m256i h0 = _mm256_setzero_si256(), h1 = h0, h2 = h0, h3 = h0, h4 = h0, h5 = h0, h6 = h0, h7 = h0;
    for (int q = 0; q < nolines; q++) {
        const int16_t *w = window[q];
        const uint16_t *base = tilebase[tile_entry(block, q)];
        const __m256i *pick = at<__m256i>(tilepick[tile_entry(block, q)]);
        h0 = ring_step16(h0, tile_codes(w + base[0], pick));
        h1 = ring_step16(h1, tile_codes(w + base[1], pick + 1));
        h2 = ring_step16(h2, tile_codes(w + base[2], pick + 2));
        h3 = ring_step16(h3, tile_codes(w + base[3], pick + 3));
        h4 = ring_step16(h4, tile_codes(w + base[4], pick + 4));
        h5 = ring_step16(h5, tile_codes(w + base[5], pick + 5));
        h6 = ring_step16(h6, tile_codes(w + base[6], pick + 6));
        h7 = ring_step16(h7, tile_codes(w + base[7], pick + 7));
    }
    const int t = block * blocktiles; // tiles pair off within a strip: it holds an even number
    store_tiles(tile_origin(hts, t), h0, h1);
    store_tiles(tile_origin(hts, t + 2), h2, h3);
    store_tiles(tile_origin(hts, t + 4), h4, h5);
    store_tiles(tile_origin(hts, t + 6), h6, h7);
}
#endif

void sum_block(int16_t *hts, int block)
{
    switch (ring_kernel) {
#ifdef RIPPLES_X86
    case 2:
        sum_block_avx2(hts, block);
        break;
    case 1:
        sum_block_ssse3(hts, block);
        break;
#endif
    default:
        sum_block_tiles(hts, block);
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

void render_rings(int16_t *hts)
{
    for (int q = 0; q < nolines; q++)
        window[q] = codes[q] + x[q];
    for (int block = 0; block < blocks; block++)
        sum_block(hts, block);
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

// Each pixel's sum to its low 16 bits, all that its colour needs.
// The 16-bit lanes when every wave fits them. Otherwise wave by wave: the
// folded table where the offset lies in it and no sum so far can leave the
// 32-bit range (where truncation would saturate), the exact path elsewhere.
void render_fast(int16_t *hts)
{
    if (rings_fit()) {
        render_rings(hts);
        return;
    }
    static int sums[npix];
    for (int i = 0; i < npix; i++)
        sums[i] = 0;
    double bound = 0.0;
    for (int q = 0; q < nolines; q++) {
        bound += peak[q];
        if (fast[q] && offset_in_table(q) && bound < 2147483000.0)
            add_wave_fast(sums, q);
        else
            add_wave_exact(sums, q);
    }
    for (int i = 0; i < npix; i++)
        hts[i] = static_cast<int16_t>(sums[i]); // the low 16 bits: modular since C++20
}
