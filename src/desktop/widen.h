// A row of 32-bit pixels, each repeated kx times: the scaled picture's rows
// on the usual desktops (24 and 32 bits a pixel are both 4 bytes in
// Allegro's pages there).
#pragma once

#include <cstdint>
#include <span>

constexpr int widen_slack = 8; // pixels past the widened row that widen_row may write

// The n pixels of `in`, each kx times, into out, which holds at least
// n * kx + widen_slack pixels; what lies past n * kx is left undefined.
void widen_row(const uint32_t *in, int n, int kx, uint32_t *out);

// Each way of widening this build has, in the order widen_row prefers them
// (the first usable one), so that a test runs every one the processor has,
// not only the one it would take.
struct WidenPath {
    const char *name;
    bool (*usable)();
    void (*widen)(const uint32_t *in, int n, int kx, uint32_t *out);
};
std::span<const WidenPath> widen_paths();
