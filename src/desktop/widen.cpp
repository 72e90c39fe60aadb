// The widening with whole vector stores, chosen at run time as the sums'
// lanes are (AVX2 where the processor has it, else SSE2, which every
// x86-64 has; one pixel at a time elsewhere).
//
// Why the vector paths give the plain one's row:
//  1. Pixel i is broadcast into every lane and stored from out + i * kx
//     on, ceil(kx / L) stores of L lanes: its kx places, and up to L - 1
//     places after them.
//  2. Those after it belong to pixel i + 1 and later, whose own stores
//     come after and start at (i + 1) * kx: every place ends up with the
//     last pixel stored over it, its own.
//  3. The last pixel's overrun lies past n * kx, inside the slack
//     (L - 1 <= 7 < widen_slack).
#include "desktop/widen.h"

#include <algorithm>
#include <iterator>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RIPPLES_X86 1
#endif

namespace {

#ifdef RIPPLES_X86
__attribute__((target("avx2"))) void widen_avx2(const uint32_t *in, int n, int kx, uint32_t *out)
{
    for (int i = 0; i < n; i++) {
        const __m256i v = _mm256_set1_epi32(static_cast<int>(in[i]));
        uint32_t *at = out + i * kx;
        for (int j = 0; j < kx; j += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(at + j), v);
    }
}

__attribute__((target("sse2"))) void widen_sse2(const uint32_t *in, int n, int kx, uint32_t *out)
{
    for (int i = 0; i < n; i++) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(in[i]));
        uint32_t *at = out + i * kx;
        for (int j = 0; j < kx; j += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(at + j), v);
    }
}
#endif

void widen_plain(const uint32_t *in, int n, int kx, uint32_t *out)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < kx; j++)
            *out++ = in[i];
}

#ifdef RIPPLES_X86
bool has_avx2()
{
    return __builtin_cpu_supports("avx2") != 0;
}

bool has_sse2()
{
    return __builtin_cpu_supports("sse2") != 0;
}
#endif

bool everywhere()
{
    return true;
}

constexpr WidenPath paths[] = {
#ifdef RIPPLES_X86
    {"avx2", has_avx2, widen_avx2},
    {"sse2", has_sse2, widen_sse2},
#endif
    {"plain", everywhere, widen_plain},
};

auto chosen()
{
    // The last path, the plain one, is usable everywhere.
    return std::find_if(std::begin(paths), std::end(paths),
                        [](const WidenPath &path) { return path.usable(); })
        ->widen;
}

} // namespace

std::span<const WidenPath> widen_paths()
{
    return paths;
}

void widen_row(const uint32_t *in, int n, int kx, uint32_t *out)
{
    static const auto widen = chosen();
    widen(in, n, kx, out);
}
