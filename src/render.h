// The frame's pixel sums, fast and bit for bit the same as render_plain.
#pragma once

#include <cstdint>

// Phase offsets 0..foldedoffsets and distances below foldreach take the
// folded table; anything else takes the exact per-pixel path.
constexpr int foldedoffsets = 4330;
constexpr int foldreach = 2048;

// The 16-bit lane kernels, slowest to fastest; the processor decides which
// of them can run.
enum class Kernel { portable, ssse3, avx2 };
extern Kernel lane_kernel; // the kernel render_fast uses
Kernel best_kernel();      // the fastest kernel this processor runs

void prepare_render();          // the tables of the entered waves, after build_tables
void render_fast(int16_t *hts); // each sum's low 16 bits, all its colour needs: hts[rx * scrh + ry]
