// Helpers shared by the unit tests and the fuzz target.
#pragma once

#include <cstdio>
#include <cstring>

#include "waves.h"

// The wave table as the program starts with it: all zero.
inline void zero_wave_table()
{
    nolines = 0;
    std::memset(amps, 0, sizeof amps);
    std::memset(nums, 0, sizeof nums);
    std::memset(wavespeeds, 0, sizeof wavespeeds);
    std::memset(xpos, 0, sizeof xpos);
    std::memset(ypos, 0, sizeof ypos);
    std::memset(starts, 0, sizeof starts);
    std::memset(phases, 0, sizeof phases);
    std::memset(phasas, 0, sizeof phasas);
    std::memset(lines, 0, sizeof lines);
    std::memset(dists, 0, sizeof dists);
    std::memset(x, 0, sizeof x);
}

// A stream that reads the given bytes; fmemopen refuses an empty buffer.
inline FILE *open_bytes(const void *data, size_t size)
{
    return size ? fmemopen(const_cast<void *>(data), size, "r") : fopen("/dev/null", "r");
}
