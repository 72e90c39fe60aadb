#include "desktop/printable.h"

#include <cstddef>
#include <cstdio>

// The length of the well-formed UTF-8 sequence at s (RFC 3629: at most
// four bytes, no overlong forms, no surrogates, nothing past U+10FFFF),
// or 0 when there is none. `s` ends with a NUL, which no form takes.
static size_t utf8_sequence(const unsigned char *s)
{
    static const struct {
        unsigned char first_lo, first_hi, second_lo, second_hi;
        size_t length;
    } forms[] = {
        {0x01, 0x7f, 0, 0, 1},       {0xc2, 0xdf, 0x80, 0xbf, 2}, {0xe0, 0xe0, 0xa0, 0xbf, 3},
        {0xe1, 0xec, 0x80, 0xbf, 3}, {0xed, 0xed, 0x80, 0x9f, 3}, {0xee, 0xef, 0x80, 0xbf, 3},
        {0xf0, 0xf0, 0x90, 0xbf, 4}, {0xf1, 0xf3, 0x80, 0xbf, 4}, {0xf4, 0xf4, 0x80, 0x8f, 4},
    };
    for (const auto &f : forms) {
        if (s[0] < f.first_lo || s[0] > f.first_hi)
            continue;
        if (f.length > 1 && (s[1] < f.second_lo || s[1] > f.second_hi))
            return 0;
        for (size_t i = 2; i < f.length; i++)
            if (s[i] < 0x80 || s[i] > 0xbf)
                return 0;
        return f.length;
    }
    return 0; // a continuation byte, or a lead byte UTF-8 does not have
}

static bool control(const unsigned char *s, size_t length)
{
    if (length == 1)
        return s[0] < 0x20 || s[0] == 0x7f;
    return length == 2 && s[0] == 0xc2 && s[1] < 0xa0; // U+0080 to U+009F
}

std::string printable(const char *text)
{
    std::string out;
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    while (*s != '\0') {
        size_t length = utf8_sequence(s);
        if (length != 0 && !control(s, length)) {
            out.append(reinterpret_cast<const char *>(s), length);
        } else {
            length = length == 0 ? 1 : length;
            for (size_t i = 0; i < length; i++) {
                char hex[5];
                snprintf(hex, sizeof hex, "\\x%02x", s[i]);
                out += hex;
            }
        }
        s += length;
    }
    return out;
}
