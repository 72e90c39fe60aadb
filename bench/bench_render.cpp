// What a frame costs: the pixel sums fast and plain, the memory floor they
// stand on, the table build, and the program's own frame drawing onto a
// memory bitmap.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <map>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/flash.h"
#include "core/picture.h"
#include "core/render.h"
#include "core/waves.h"
#include "desktop/frame.h"
#include "desktop/scale.h"
#include "desktop/widen.h"

namespace {

int plainsums[scrw * scrh];
int16_t hts[scrw * scrh];

// The prompts' example wave at varied centres and speeds.
void example_waves(int n)
{
    nolines = n;
    for (int i = 0; i < n; i++) {
        amps[i] = 50;
        nums[i] = 5;
        wavespeeds[i] = float(i % 2 ? -2 - i % 3 : 2 + i % 3);
        xpos[i] = float((37 * i) % 320);
        ypos[i] = float((53 * i) % 200);
    }
    build_tables();
    reset_phases();
    prepare_render();
    for (int i = 0; i < n; i++)
        x[i] = (977 * i) % 4320;
}

void per_term(benchmark::State &state)
{
    state.counters["ns_per_term"] =
        benchmark::Counter(double(state.iterations()) * scrw * scrh * double(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The pixel sums of one frame by the given renderer.
template <typename T, void (*render)(T *)> void sums(benchmark::State &state, T *out)
{
    example_waves(int(state.range(0)));
    for (auto _ : state) {
        render(out);
        benchmark::DoNotOptimize(out);
    }
    per_term(state);
}

void BM_FastSums(benchmark::State &state)
{
    sums<int16_t, render_fast>(state, hts);
}

void BM_PlainSums(benchmark::State &state)
{
    sums<int, render_plain>(state, plainsums);
}

// Wave by wave through the folded table: what processors without a lane
// kernel (no SSSE3, every non-x86 machine) use.
void BM_WaveSums(benchmark::State &state)
{
    example_waves(int(state.range(0)));
    lane_kernel = Kernel::waves;
    for (auto _ : state) {
        render_fast(hts);
        benchmark::DoNotOptimize(hts);
    }
    lane_kernel = best_kernel();
    per_term(state);
}

// The fast sums as the program meets them: each frame after the sleep to
// the next refresh, when other work on the machine has had the caches.
void BM_FastSumsAfterSleep(benchmark::State &state)
{
    example_waves(int(state.range(0)));
    const timespec refresh = {0, 1000000000L / 70};
    for (auto _ : state) {
        nanosleep(&refresh, nullptr);
        const auto start = std::chrono::steady_clock::now();
        render_fast(hts);
        benchmark::DoNotOptimize(hts);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        advance_phases();
    }
    per_term(state);
}

// A streaming read: 64-bit words summed, so that the loop measures the
// reading, not the arithmetic on what is read. With four 256-bit running
// sums where the processor has AVX2, so that the floor is read as fast as
// the machine can.
uint64_t sum_tail(const char *p, size_t from, size_t bytes)
{
    uint64_t sum = 0;
    for (size_t i = from; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        sum += w;
    }
    return sum;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) uint64_t sum_words_avx2(const char *p, size_t bytes)
{
    __m256i sums[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                       _mm256_setzero_si256()};
    size_t i = 0;
    for (; i + sizeof sums <= bytes; i += sizeof sums)
        for (int k = 0; k < 4; k++)
            sums[k] =
                _mm256_add_epi64(sums[k], _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i) + k));
    uint64_t lanes[16];
    std::memcpy(lanes, sums, sizeof lanes);
    uint64_t sum = sum_tail(p, i, bytes);
    for (uint64_t l : lanes)
        sum += l;
    return sum;
}
#endif

uint64_t sum_words(const void *p, size_t bytes)
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        return sum_words_avx2(static_cast<const char *>(p), bytes);
#endif
    return sum_tail(static_cast<const char *>(p), 0, bytes);
}

// The floor: one streaming read of the distance data the fast path reads
// per wave each frame: a shuffle-index byte per pixel (its whole distance
// above its tile's base) and a 16-bit base per tile of 4 x 4.
uint8_t pickplanes[maxwaves][scrw * scrh];
uint16_t baseplanes[maxwaves][scrw * scrh / 16];

void BM_StreamBound(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (int q = 0; q < n; q++) {
        for (size_t i = 0; i < sizeof pickplanes[q]; i++)
            pickplanes[q][i] = uint8_t(i % 16);
        for (size_t i = 0; i < sizeof baseplanes[q] / 2; i++)
            baseplanes[q][i] = uint16_t(i % 377);
    }
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int q = 0; q < n; q++)
            sum += sum_words(pickplanes[q], sizeof pickplanes[q]) +
                   sum_words(baseplanes[q], sizeof baseplanes[q]);
        benchmark::DoNotOptimize(sum);
    }
    per_term(state);
}

// For comparison: one streaming read of the float distance planes
// themselves, which the plain path reads.
void BM_StreamFloatPlanes(benchmark::State &state)
{
    example_waves(int(state.range(0)));
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int q = 0; q < int(state.range(0)); q++)
            sum += sum_words(dists[q], sizeof dists[q]);
        benchmark::DoNotOptimize(sum);
    }
    per_term(state);
}

void BM_TableBuild(benchmark::State &state)
{
    for (auto _ : state)
        example_waves(maxwaves);
}

// The wave tables alone (the samples' sines and the distance fields), per
// wave: what the table build costs without the renderer's preparation.
void BM_WaveTables(benchmark::State &state)
{
    example_waves(maxwaves);
    for (auto _ : state)
        build_tables();
    state.counters["per_wave"] = benchmark::Counter(
        double(state.iterations()) * maxwaves, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WholeFrame(benchmark::State &state)
{
    example_waves(int(state.range(0)));
    BITMAP *page = create_bitmap(scrw, scrh);
    for (auto _ : state) {
        clear(page);
        draw_frame(page);
        advance_phases();
    }
    destroy_bitmap(page);
}

// One picture row of 320 grey pixels widened kx times, as every picture row
// of a scaled frame is at 24 and 32 bits a pixel.
// The flash check before the first frame: two seconds of frames rendered
// and followed pixel by pixel.
void BM_FlashCheck(benchmark::State &state)
{
    example_waves(int(state.range(0)));
    reset_phases();
    for (auto _ : state)
        benchmark::DoNotOptimize(flash_check());
}

void BM_WidenRow(benchmark::State &state)
{
    const int kx = static_cast<int>(state.range(0));
    static uint32_t in[scrw];
    static uint32_t out[scrw * largest_scale + widen_slack];
    for (int i = 0; i < scrw; i++)
        in[i] = 0x010101u * static_cast<uint32_t>(i & 0xff);
    for (auto _ : state) {
        widen_row(in, scrw, kx, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FastSums)->Arg(1)->Arg(5)->Arg(10)->Arg(15);
BENCHMARK(BM_PlainSums)->Arg(1)->Arg(5)->Arg(10)->Arg(15);
BENCHMARK(BM_WaveSums)->Arg(1)->Arg(5)->Arg(10)->Arg(15);
BENCHMARK(BM_FastSumsAfterSleep)->Arg(15)->UseManualTime()->Iterations(140);
BENCHMARK(BM_StreamBound)->Arg(1)->Arg(5)->Arg(10)->Arg(15);
BENCHMARK(BM_StreamFloatPlanes)->Arg(15);
BENCHMARK(BM_TableBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFrame)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlashCheck)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK(BM_WidenRow)->Arg(4)->Arg(5)->Arg(10);

// Keeps each run's time per iteration, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            ns[r.benchmark_name()] =
                r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    install_allegro(SYSTEM_NONE, &errno, atexit); // memory bitmaps only, no display
    set_color_depth(8);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-8s %12s %12s %12s\n", "waves", "fast/plain", "fast/bound", "waves/plain");
    for (const char *n : {"1", "5", "10", "15"}) {
        const double fast = reporter.ns[std::string("BM_FastSums/") + n];
        const double plain = reporter.ns[std::string("BM_PlainSums/") + n];
        const double bound = reporter.ns[std::string("BM_StreamBound/") + n];
        const double waves = reporter.ns[std::string("BM_WaveSums/") + n];
        if (fast > 0 && plain > 0 && bound > 0 && waves > 0)
            std::printf("%-8s %12.3f %12.2f %12.3f\n", n, fast / plain, fast / bound, waves / plain);
    }
    const double slept = reporter.ns["BM_FastSumsAfterSleep/15/iterations:140/manual_time"];
    if (slept > 0)
        std::printf("15 waves, fast after a sleep / fast in a loop: %.2f\n",
                    slept / reporter.ns["BM_FastSums/15"]);
    const double planes = reporter.ns["BM_StreamFloatPlanes/15"];
    if (planes > 0)
        std::printf("15 waves, fast / one read of the float distance planes: %.2f\n",
                    reporter.ns["BM_FastSums/15"] / planes);
    benchmark::Shutdown();
    return 0;
}
