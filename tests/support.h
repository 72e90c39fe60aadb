// Helpers shared by the unit tests and the fuzz target.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/waves.h"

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
