// The frame's pixel sums, fast and bit for bit the same as render_plain.
#pragma once

#include <cstdint>

// Phase offsets 0..foldedoffsets and distances below foldreach take the
// folded table; anything else takes the exact per-pixel path.
constexpr int foldedoffsets = 4330;
constexpr int foldreach = 2048;

// How render_fast sums, slowest to fastest: wave by wave through the folded
// table, or in 16-bit lanes with one of the vector kernels; the processor
// decides which of them can run. On WebAssembly the lanes take SIMD128,
// where the module is built with it.
enum class Kernel { waves, ssse3, avx2, simd128 };
extern Kernel lane_kernel; // the way render_fast takes

// The vector extensions the kernels need. SIMD128 is the module's own: a
// WebAssembly module built with it loads only where the browser has it.
struct CpuFeatures {
    bool ssse3, avx2, simd128;
};
Kernel kernel_for(CpuFeatures cpu); // the fastest way a processor with these features runs
CpuFeatures this_cpu();             // what this processor reports
Kernel best_kernel();               // the fastest way this processor runs

void prepare_render();          // the tables of the entered waves, after build_tables
void prepare_wave(int q);       // slot q's tables alone, after setline; the other slots' stay valid
void render_fast(int16_t *hts); // each sum's low 16 bits, all its colour needs: hts[rx * scrh + ry]
