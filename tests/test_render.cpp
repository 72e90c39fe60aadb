// The fast renderer against the plain per-pixel, per-wave path.
#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/picture.h"
#include "core/render.h"
#include "core/waves.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The state the system saves on a task switch (XCR0).
unsigned xgetbv0()
{
    unsigned lo = 0, hi = 0;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return lo;
}
#endif

struct W {
    float amp, num, speed, cx, cy;
};

struct RenderCase {
    const char *name;
    std::vector<W> waves;
    std::vector<int> offsets; // phase offsets to start from, slot by slot
};

void PrintTo(const RenderCase &c, std::ostream *os)
{
    *os << c.name;
}

void build(const std::vector<W> &waves, const std::vector<int> &offsets)
{
    std::memset(x, 0, sizeof x);
    nolines = int(waves.size());
    for (int i = 0; i < nolines; i++) {
        xpos[i] = waves[size_t(i)].cx;
        ypos[i] = waves[size_t(i)].cy;
        setline(i, waves[size_t(i)].amp, waves[size_t(i)].num, 0.0f, waves[size_t(i)].speed);
    }
    for (size_t i = 0; i < offsets.size(); i++)
        x[i] = offsets[i];
    prepare_render();
}

// Render a few frames both ways, in every way of summing this processor
// has (wave by wave, then each lane kernel), advancing the phases between
// them. The fast renderer keeps each sum's low
// 16 bits, which hold its colour.
void expect_same_frames(int frames)
{
    static int plain[scrw * scrh];
    static int16_t quick[scrw * scrh];
    for (int f = 0; f < frames; f++) {
        render_plain(plain);
        for (int k = 0; k <= int(best_kernel()); k++) {
            lane_kernel = Kernel(k);
            render_fast(quick);
            for (int i = 0; i < scrw * scrh; i++)
                ASSERT_EQ(quick[i], static_cast<int16_t>(plain[i]))
                    << "frame " << f << " kernel " << k << " column " << i / scrh << " row " << i % scrh;
        }
        advance_phases();
    }
}

const std::vector<W> fifteen_loud = [] {
    std::vector<W> v;
    for (int i = 0; i < 15; i++)
        v.push_back({200, float(1 + i), float(i % 2 ? -2 : 3), float(20 * i), float(13 * i)});
    return v;
}();

const RenderCase render_cases[] = {
    {"example", {{50, 5, 2, 160, 100}}, {}},
    {"example_near_the_wrap", {{50, 5, 2, 160, 100}}, {4320}},
    {"wrap_above_4320", {{50, 1, 3.9f, 160, 100}}, {4320}},
    {"wrap_below_4320", {{50, 39.5f, 2.4f, 10, 190}}, {4319}},
    {"negative_speeds",
     {{50, 5, -2, 0, 0}, {40, 7, -7, 319, 199}, {30, 3, -1.5f, 160.3f, 100.7f}},
     {4319, 4000, 7}},
    {"fractional_centres", {{50, 5, 2, 160.3f, 100.7f}, {50, 9, 1.5f, 0.5f, 0.25f}}, {100, 4320}},
    {"more_than_ten_waves", fifteen_loud, {4320, 17, 4000, 0, 3, 1, 2, 3, 4, 5}},
    {"sums_wrap_the_colour", fifteen_loud, {}},
    {"centres_far_off_screen",
     {{50, 5, 2, 6000, -5000}, {50, 5, 2, -1800, 100}, {50, 5, 2, 160, 30000}},
     {4320, 4320, 0}},
    {"fold_beyond_three_wrap_lengths", {{50, 5, 2, 40000, 100}}, {4320}},
    {"speed_below_minus_wrap", {{50, 5, -5000, 160, 100}}, {4319}},
    {"offset_past_the_folded_table", {{50, 5, 2, 160, 100}}, {4331}},
    {"last_window_of_the_folded_table", {{50, 5, 2, -1700, 100}, {50, 5, 2, 160, 100}}, {4330, 4330}},
    {"negative_offset", {{50, 5, 2, 160, 100}}, {-17}},
    {"nan_centre", {{50, 5, 2, NAN, 100}, {20, 5, 2, 100, 100}}, {}},
    {"infinite_centre", {{50, 5, 2, INFINITY, 100}, {20, 5, 2, 100, 100}}, {}},
    {"infinite_amplitude", {{20, 5, 2, 100, 100}, {INFINITY, 5, 2, 100, 100}, {20, 5, 2, 10, 10}}, {}},
    {"nan_amplitude", {{NAN, 5, 2, 100, 100}, {20, 5, 2, 10, 10}}, {}},
    {"nan_speed", {{50, 5, NAN, 100, 100}, {20, 5, 2, 10, 10}}, {}},
    {"zero_frequency", {{50, 0, 2, 100, 100}, {20, 5, 2, 10, 10}}, {}},
    {"huge_amplitudes", {{2e9f, 5, 2, 100, 100}, {2e9f, 7, 2, 10, 10}, {1e9f, 3, 1, 300, 10}}, {}},
    {"tiny_amplitude", {{1e-30f, 5, 2, 100, 100}, {50, 5, 2, 200, 100}}, {}},
    {"no_waves", {}, {}},
};

class FastRenderer : public ::testing::TestWithParam<RenderCase> {};

TEST_P(FastRenderer, SameColourIndicesAsThePlainPath)
{
    build(GetParam().waves, GetParam().offsets);
    expect_same_frames(4);
}

INSTANTIATE_TEST_SUITE_P(Cases, FastRenderer, ::testing::ValuesIn(render_cases),
                         [](const ::testing::TestParamInfo<RenderCase> &c) {
                             return std::string(c.param.name);
                         });

// The kernel a processor runs, by the vector extensions it has: a kernel
// that needs an extension the processor lacks would die of an illegal
// instruction.
TEST(KernelChoice, FastestKernelTheProcessorHas)
{
    const struct {
        const char *name;
        CpuFeatures cpu;
        Kernel kernel;
    } cases[] = {
        {"none", {false, false, false}, Kernel::waves},
        {"ssse3_only", {true, false, false}, Kernel::ssse3},
        {"ssse3_and_avx2", {true, true, false}, Kernel::avx2},
        {"webassembly_simd128", {false, false, true}, Kernel::simd128},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(kernel_for(c.cpu)), int(c.kernel)) << c.name;
}

// What the program asks the processor, against cpuid read here: SSSE3 in
// leaf 1, AVX2 in leaf 7, usable only if the system saves the AVX state.
TEST(KernelChoice, FeaturesAreThisProcessors)
{
    CpuFeatures want{false, false, false};
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    ASSERT_TRUE(__get_cpuid(1, &a, &b, &c, &d));
    want.ssse3 = (c & bit_SSSE3) != 0;
    const bool os_saves_avx = (c & bit_OSXSAVE) && (c & bit_AVX) && (xgetbv0() & 6) == 6;
    want.avx2 = os_saves_avx && __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
#endif
    const CpuFeatures got = this_cpu();
    EXPECT_EQ(got.ssse3, want.ssse3);
    EXPECT_EQ(got.avx2, want.avx2);
    EXPECT_EQ(got.simd128, want.simd128);
    EXPECT_EQ(int(best_kernel()), int(kernel_for(want)));
}

// A distance field no centre could give, with one tile spread over more
// whole distances than a window holds, still sums the same.
TEST(FastRendererEdge, TileWiderThanAWindow)
{
    build({{50, 5, 2, 160, 100}}, {});
    dists[0][0][0] = 0.0f;
    dists[0][1][1] = 12.5f;
    prepare_render();
    expect_same_frames(2);
}

// A negative count, as the dialogue may leave it, shows no wave.
TEST(FastRendererEdge, NegativeCountDrawsNoWave)
{
    build({}, {});
    nolines = -2;
    expect_same_frames(1);
    nolines = 0;
}

// Each slot's tables are its own: a slot prepared again alone, and a count
// changed after the preparation, leave the other slots drawn right.
TEST(FastRendererEdge, SlotPreparedAloneKeepsTheOthers)
{
    build({{50, 5, 2, 160, 100}, {30, 7, 3, 10, 20}, {40, 3, -2, 300, 190}}, {10, 20, 30});
    xpos[1] = 250.0f;
    setline(1, 60.0f, 4.0f, 0.0f, 1.5f);
    prepare_wave(1);
    expect_same_frames(2);
    nolines = 2;
    expect_same_frames(1);
    nolines = 3;
    expect_same_frames(1);
}

// The farthest pixel, column 319 row 199, lies exactly 2048.0 from this
// centre: at the folded table's reach, so this wave takes the exact path.
// With the largest offsets the table holds, an index that far would be
// past its end.
TEST(FastRendererEdge, DistanceAtTheFoldedReachTakesTheExactPath)
{
    const W at_reach = {50, 5, 2, -0x1.add3c4p+10f, 0}; // x = -1719.3088...
    const W nearer = {40, 7, 3, 160, 100};
    for (int offset = foldedoffsets - 9; offset <= foldedoffsets; offset++) {
        SCOPED_TRACE(offset);
        build({at_reach, nearer}, {offset, offset});
        ASSERT_EQ(dists[0][scrw - 1][scrh - 1], float(foldreach));
        ASSERT_EQ(*std::max_element(&dists[0][0][0], &dists[0][0][0] + scrw * scrh), float(foldreach));
        expect_same_frames(1);
    }
}

TEST(FastRendererSweep, RandomWaveSetsWithAFixedSeed)
{
    std::mt19937 rng(20261222);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int round = 0; round < 40; round++) {
        std::vector<W> waves(std::uniform_int_distribution<size_t>(1, 15)(rng));
        std::vector<int> offsets;
        for (W &w : waves) {
            w = {uniform(-300, 300), uniform(0, 60), uniform(-25, 25), uniform(-200, 520),
                 uniform(-200, 400)};
            offsets.push_back(std::uniform_int_distribution<int>(0, 4321)(rng));
        }
        build(waves, offsets);
        SCOPED_TRACE(round);
        expect_same_frames(2);
    }
}

} // namespace
