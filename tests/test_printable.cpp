// Text from outside as written to a terminal: controls escaped, text kept.
#include <gtest/gtest.h>

#include "desktop/printable.h"

TEST(Printable, ControlsEscapedTextKept)
{
    const struct {
        const char *text, *shown;
    } cases[] = {
        {"4:3", "4:3"},
        {"", ""},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"}, // clear screen, window title
        {"a\tb\nc\rd\x7f", "a\\x09b\\x0ac\\x0dd\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"}, // U+009B, the one-character CSI, in UTF-8
        {"\x9b"
         "31m",
         "\\x9b31m"}, // the same byte alone, as a Latin-1 terminal takes it
        {"caf\xc3\xa9 \xe6\xb3\xa2 \xf0\x9f\x8c\x8a", "caf\xc3\xa9 \xe6\xb3\xa2 \xf0\x9f\x8c\x8a"},
        {"\xc2\xa0", "\xc2\xa0"},            // U+00A0, the first character past the C1 controls
        {"caf\xe9", "caf\\xe9"},             // Latin-1, not UTF-8
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"}, // a surrogate
        {"\xc0\xaf", "\\xc0\\xaf"},          // an overlong '/'
        {"\xfd\xa2\x99\x80\x84\xb5", "\\xfd\\xa2\\x99\\x80\\x84\\xb5"}, // a six-byte form
        {"\xe6\xb3", "\\xe6\\xb3"},                                     // cut short by the end
    };
    for (const auto &c : cases)
        EXPECT_EQ(printable(c.text), c.shown) << c.text;
}
