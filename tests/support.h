// Helpers shared by the unit tests and the fuzz target.
#pragma once

#include <cstdio>
#include <cstdlib>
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

#ifndef _WIN32
// A stream that reads the given bytes; fmemopen refuses an empty buffer.
inline FILE *open_bytes(const void *data, size_t size)
{
    return size ? fmemopen(const_cast<void *>(data), size, "r") : fopen("/dev/null", "r");
}

// A stream the test writes and then reads back whole, in `*text`, once closed.
inline FILE *open_capture(char **text, size_t *size)
{
    return open_memstream(text, size);
}
inline void close_capture(FILE *f, char **, size_t *)
{
    fclose(f);
}
#else
// Windows' C library has neither fmemopen nor open_memstream: the same
// through a temporary file, in binary mode so that no newline is changed.
inline FILE *open_bytes(const void *data, size_t size)
{
    FILE *f = tmpfile();
    if (f != nullptr && size != 0)
        fwrite(data, 1, size, f);
    if (f != nullptr)
        rewind(f);
    return f;
}

inline FILE *open_capture(char **, size_t *)
{
    return tmpfile();
}
inline void close_capture(FILE *f, char **text, size_t *size)
{
    fflush(f);
    const long n = ftell(f);
    rewind(f);
    *size = n > 0 ? static_cast<size_t>(n) : 0;
    *text = static_cast<char *>(malloc(*size + 1));
    *size = fread(*text, 1, *size, f);
    fclose(f);
}
#endif
