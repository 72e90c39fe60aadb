// The pixel sums in 16-bit lanes. The pixels of a tile of 4 x 4 lie at
// most 4.3 apart, so their whole distances from a wave's centre span at
// most 6 values: the 16 samples the tile needs come from one 16-byte
// window of 8 codes of the folded table, picked by a byte shuffle instead
// of one load per pixel. Blocks of eight tiles keep their sums in
// registers while every wave is added; the data each block reads is laid
// out in the order it is read, one byte a pixel and wave. After the sleep
// between two frames that data comes from memory rather than the caches,
// so its size, not the arithmetic, sets what a frame costs in the program.
//
// Why the lanes give the same sums as pixel_sum:
//  1. A lane holds 4 x ht, and a sample s enters as its code
//     4 x trunc(s) + f, with f the sign of its fraction (-1, 0 or 1).
//  2. Every partial sum obeys |ht| <= the sum of the peaks so far, and the
//     renderer sends a frame here only when the peaks, each plus 1 for f,
//     add up to less than lanelimit: 4 x ht + code never leaves 16 bits.
//  3. With |ht + s| < 2^14 the double sum ht + s is off by at most 2^-40,
//     and every fraction the codes take lies at least fracgap = 2^-30 from
//     0 and from 1 (lane_code refuses others): so the double sum stays
//     strictly between the same two whole numbers as the true sum, and
//     trunc(ht + s) is the true sum truncated toward zero.
//  4. In lane units that is 4 x ht + code with its magnitude cut down to a
//     multiple of 4 and its sign kept, which is lane_step8 and lane_step16.
//  5. Each tile's window holds every code its pixels select (prepare_tile
//     checks it), and the window read stays inside codes[] because the
//     base is below foldreach and the offset at most foldedoffsets.
#include "core/lanes.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RIPPLES_X86 1
#endif
#ifdef __wasm_simd128__
#include <wasm_simd128.h>

#include <cstring>
#endif

#include "core/waves.h"

namespace {

constexpr int tileside = 4;                  // a tile is 4 columns by 4 rows
constexpr int tilelen = tileside * tileside; // pixels in a tile, one per 16-bit lane
constexpr int windowlen = 8;                 // codes in a 16-byte window
constexpr int stripw = scrw / tileside;      // strips of 4 whole columns
constexpr int striptiles = scrh / tileside;  // tiles down a strip
constexpr int tiles = stripw * striptiles;   // tiles in the frame
constexpr int blocktiles = 8;                // tiles summed together, waves innermost
constexpr int blocks = tiles / blocktiles;   // blocks may run on into the next strip
constexpr double fracgap = 0x1p-30;          // see step 3 above
static_assert(scrw % tileside == 0 && scrh % tileside == 0, "tiles cover the frame");
static_assert(tiles % blocktiles == 0, "blocks cover the frame");
static_assert(striptiles % 2 == 0 && blocktiles % 2 == 0, "tiles pair off within a strip");
static_assert(0x1p-40 < fracgap, "the double sum's rounding stays inside the fraction gap");

// The tile data is stored block by block, and within a block slot by slot,
// in the order the kernels read it (see tile_entry).
uint16_t tilebase[blocks * maxwaves][blocktiles];          // smallest whole distance of each tile
uint8_t tilepick[blocks * maxwaves][blocktiles * tilelen]; // byte 2r: code r's place in the window
int16_t codes[maxwaves][foldlen + windowlen];              // lane codes of the folded table
const int16_t *codes_at_offset[maxwaves];                  // each wave's codes from its offset on

// A sample's lane code (step 1), or false where step 3 would not hold.
bool lane_code(double s, int16_t *code)
{
    const double whole = std::trunc(s);
    const double frac = s - whole;
    if (!(std::fabs(whole) < lanelimit))
        return false;
    if (frac != 0.0 && (std::fabs(frac) < fracgap || 1.0 - std::fabs(frac) < fracgap))
        return false;
    *code = static_cast<int16_t>(4 * int(whole) + (frac > 0.0 ? 1 : frac < 0.0 ? -1 : 0));
    return true;
}

// Where wave q's data for a block lies: every slot has its own place, so
// that a slot can be prepared alone, whatever the number of waves.
int tile_entry(int block, int q)
{
    return block * maxwaves + q;
}

// Tile t's top left pixel. Its lanes run down each of its four columns in turn.
int tile_first_pixel(int t)
{
    const int rx = t / striptiles * tileside;
    const int ry = t % striptiles * tileside;
    return rx * scrh + ry;
}

// One tile of wave q: its base and its pixels' shuffle indices, or false
// when its whole distances spread over more than one window.
bool prepare_tile(int q, int t, const uint16_t *wholedist)
{
    const uint16_t *first = wholedist + tile_first_pixel(t);
    int lo = 65535, hi = 0;
    for (int c = 0; c < tileside; c++)
        for (int k = 0; k < tileside; k++) {
            const int r = first[c * scrh + k];
            lo = r < lo ? r : lo;
            hi = r > hi ? r : hi;
        }
    if (hi - lo >= windowlen)
        return false;
    const int entry = tile_entry(t / blocktiles, q), slot = t % blocktiles;
    tilebase[entry][slot] = static_cast<uint16_t>(lo);
    uint8_t *pick = &tilepick[entry][slot * tilelen];
    for (int c = 0; c < tileside; c++) // in lane order: down each column
        for (int k = 0; k < tileside; k++)
            pick[c * tileside + k] = static_cast<uint8_t>(2 * (first[c * scrh + k] - lo));
    return true;
}

#ifdef RIPPLES_X86
// Tile t's first pixel.
int16_t *tile_origin(int16_t *hts, int t)
{
    return hts + tile_first_pixel(t);
}

template <typename V> const V *as_vectors(const void *p)
{
    return static_cast<const V *>(p);
}

// One wave's term (step 4) on eight lanes: the magnitude cut to a
// multiple of 4, the sign put back.
__attribute__((target("ssse3"))) __m128i lane_step8(__m128i ht4, __m128i code)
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

__attribute__((target("ssse3"))) void sum_block_ssse3(int16_t *hts, int block)
{
    __m128i left[blocktiles], right[blocktiles]; // a tile's first two columns, and its last two
    for (int j = 0; j < blocktiles; j++)
        left[j] = right[j] = _mm_setzero_si128();
    for (int q = 0; q < nolines; q++) {
        const uint16_t *base = tilebase[tile_entry(block, q)];
        const __m128i *pick = as_vectors<__m128i>(tilepick[tile_entry(block, q)]);
        for (int j = 0; j < blocktiles; j++) {
            const __m128i w = _mm_loadu_si128(as_vectors<__m128i>(codes_at_offset[q] + base[j]));
            const __m128i low = _mm_loadu_si128(pick + j); // byte 2r of each lane's code
            const __m128i high = _mm_add_epi8(low, _mm_set1_epi8(1));
            left[j] = lane_step8(left[j], _mm_shuffle_epi8(w, _mm_unpacklo_epi8(low, high)));
            right[j] = lane_step8(right[j], _mm_shuffle_epi8(w, _mm_unpackhi_epi8(low, high)));
        }
    }
    for (int j = 0; j < blocktiles; j++) {
        int16_t *origin = tile_origin(hts, block * blocktiles + j);
        store_columns(origin, left[j]);
        store_columns(origin + 2 * scrh, right[j]);
    }
}

// lane_step8 on sixteen lanes.
__attribute__((target("avx2"))) __m256i lane_step16(__m256i ht4, __m256i code)
{
    const __m256i m = _mm256_add_epi16(ht4, code);
    return _mm256_sign_epi16(_mm256_and_si256(_mm256_abs_epi16(m), _mm256_set1_epi16(~3)), m);
}

// A tile's sixteen codes: its window in both 128-bit halves, since the
// byte shuffle works within each half. Each lane's pick byte 2r becomes
// the pair 2r, 2r + 1 that selects its 16-bit code: the first eight picks
// in the low half, the last eight in the high half.
__attribute__((target("avx2"))) __m256i tile_codes(const int16_t *w, const __m128i *pick)
{
    const __m256i pair_of = _mm256_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, //
                                             8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
    const __m256i second = _mm256_set1_epi16(0x0100); // adds 1 to the pair's second byte
    const __m256i picks = _mm256_broadcastsi128_si256(_mm_loadu_si128(pick));
    const __m256i pairs = _mm256_add_epi8(_mm256_shuffle_epi8(picks, pair_of), second);
    const __m256i both = _mm256_broadcastsi128_si256(_mm_loadu_si128(as_vectors<__m128i>(w)));
    return _mm256_shuffle_epi8(both, pairs);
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
        const int16_t *w = codes_at_offset[q];
        const uint16_t *base = tilebase[tile_entry(block, q)];
        const __m128i *pick = as_vectors<__m128i>(tilepick[tile_entry(block, q)]);
        h0 = lane_step16(h0, tile_codes(w + base[0], pick));
        h1 = lane_step16(h1, tile_codes(w + base[1], pick + 1));
        h2 = lane_step16(h2, tile_codes(w + base[2], pick + 2));
        h3 = lane_step16(h3, tile_codes(w + base[3], pick + 3));
        h4 = lane_step16(h4, tile_codes(w + base[4], pick + 4));
        h5 = lane_step16(h5, tile_codes(w + base[5], pick + 5));
        h6 = lane_step16(h6, tile_codes(w + base[6], pick + 6));
        h7 = lane_step16(h7, tile_codes(w + base[7], pick + 7));
    }
    const int t = block * blocktiles; // tiles pair off within a strip: it holds an even number
    store_tiles(tile_origin(hts, t), h0, h1);
    store_tiles(tile_origin(hts, t + 2), h2, h3);
    store_tiles(tile_origin(hts, t + 4), h4, h5);
    store_tiles(tile_origin(hts, t + 6), h6, h7);
}
#endif

#ifdef __wasm_simd128__
// The SSSE3 kernel in WebAssembly's SIMD128, which has the same byte
// shuffle (i8x16.swizzle: a lane picks byte 0-15 of the window) but no
// sign instruction.

// One wave's term (step 4) on eight lanes: the magnitude cut to a multiple
// of 4, then the sign put back by (a ^ s) - s, with s all ones in the lanes
// where m is negative: that negates a there and leaves it elsewhere.
v128_t lane_step8_wasm(v128_t ht4, v128_t code)
{
    const v128_t m = wasm_i16x8_add(ht4, code);
    const v128_t a = wasm_v128_and(wasm_i16x8_abs(m), wasm_i16x8_splat(~3));
    const v128_t s = wasm_i16x8_shr(m, 15);
    return wasm_i16x8_sub(wasm_v128_xor(a, s), s);
}

// A tile's two left or two right columns: four rows of each, 4 x ht to ht.
void store_columns_wasm(int16_t *column, v128_t ht4)
{
    const v128_t ht = wasm_i16x8_shr(ht4, 2); // exact: ht4 is a multiple of 4
    const int64_t first = wasm_i64x2_extract_lane(ht, 0), second = wasm_i64x2_extract_lane(ht, 1);
    std::memcpy(column, &first, sizeof first);
    std::memcpy(column + scrh, &second, sizeof second);
}

void sum_block_simd128(int16_t *hts, int block)
{
    v128_t left[blocktiles], right[blocktiles]; // a tile's first two columns, and its last two
    for (int j = 0; j < blocktiles; j++)
        left[j] = right[j] = wasm_i16x8_splat(0);
    for (int q = 0; q < nolines; q++) {
        const uint16_t *base = tilebase[tile_entry(block, q)];
        const uint8_t *pick = tilepick[tile_entry(block, q)];
        for (int j = 0; j < blocktiles; j++) {
            const v128_t w = wasm_v128_load(codes_at_offset[q] + base[j]);
            const v128_t low = wasm_v128_load(pick + j * tilelen); // byte 2r of each lane's code
            const v128_t high = wasm_i8x16_add(low, wasm_i8x16_splat(1));
            const v128_t first =
                wasm_i8x16_shuffle(low, high, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
            const v128_t last =
                wasm_i8x16_shuffle(low, high, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
            left[j] = lane_step8_wasm(left[j], wasm_i8x16_swizzle(w, first));
            right[j] = lane_step8_wasm(right[j], wasm_i8x16_swizzle(w, last));
        }
    }
    for (int j = 0; j < blocktiles; j++) {
        int16_t *origin = hts + tile_first_pixel(block * blocktiles + j);
        store_columns_wasm(origin, left[j]);
        store_columns_wasm(origin + 2 * scrh, right[j]);
    }
}
#endif

// Only x86 processors and WebAssembly modules built with SIMD128 have lane
// kernels; elsewhere best_kernel() never names one, so the renderer does
// not come here.
void sum_block(int16_t *hts, int block, Kernel kernel)
{
#ifdef RIPPLES_X86
    if (kernel == Kernel::avx2)
        sum_block_avx2(hts, block);
    else
        sum_block_ssse3(hts, block);
#elif defined(__wasm_simd128__)
    (void)kernel;
    sum_block_simd128(hts, block);
#else
    (void)hts, (void)block, (void)kernel;
#endif
}

} // namespace

bool prepare_lanes(int q, const double *folded, const uint16_t *wholedist)
{
    for (int u = 0; u < foldlen + windowlen; u++)
        if (!lane_code(folded[u < foldlen ? u : foldlen - 1], &codes[q][u]))
            return false;
    // A true distance field always fits; one that did not would leave the
    // wave to the per-wave path.
    for (int t = 0; t < tiles; t++)
        if (!prepare_tile(q, t, wholedist))
            return false;
    return true;
}

void render_lanes(int16_t *hts, Kernel kernel)
{
    for (int q = 0; q < nolines; q++)
        codes_at_offset[q] = codes[q] + x[q];
    for (int block = 0; block < blocks; block++)
        sum_block(hts, block, kernel);
}
