// The bits of a value as another type of the same size: std::bit_cast,
// which the C++ library of Debian's emscripten (3.1.6) does not have.
#pragma once

#include <cstring>

template <typename To, typename From> To bit_copy(const From &from)
{
    static_assert(sizeof(To) == sizeof(From), "the same number of bits");
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}
