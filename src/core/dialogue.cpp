// The console dialogue that fills the wave table.
#include "core/dialogue.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "core/waves.h"

// "%d" read character by character as scanf reads it: blanks skipped, an
// optional sign, then the digits; the first character that cannot continue
// the number stays unread for the next question. A failed conversion stores
// nothing: the destination keeps its zero. A count beyond the int range
// saturates instead of wrapping round (read as int, 4294967297 would become
// 1), so that it meets the wave cap. C libraries differ there (musl wraps a
// long round, and long is 32 bits on some targets), so the digits are
// summed here, saturating, rather than by fscanf.
static void read_int(FILE *in, int *dst)
{
    constexpr long long beyond = 1LL + INT_MAX; // the magnitude of INT_MIN
    int c = getc(in);
    while (isspace(c))
        c = getc(in);
    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = getc(in); // a sign with no digit after it is taken all the same, as by scanf
    if (!isdigit(c)) {
        if (c != EOF)
            ungetc(c, in);
        return;
    }
    long long v = 0;
    for (; isdigit(c); c = getc(in))
        v = std::min(v * 10 + (c - '0'), beyond);
    if (c != EOF)
        ungetc(c, in);
    *dst = negative ? static_cast<int>(-v) : static_cast<int>(std::min(v, beyond - 1));
}

static void read_float(FILE *in, float *dst)
{
    const int n = fscanf(in, "%f", dst); // NOLINT(cert-err34-c): a failure leaves *dst alone
    (void)n;
}

static void ask_wave(FILE *in, FILE *out, int i)
{
    fprintf(out, "Enter some information about wave number : %d\n", i + 1);
    fputs("Enter the amplitude : (0 to 200) eg. 50 : ", out);
    read_float(in, &amps[i]);
    fputs("Enter the frequency : (0 to 50) eg. 5 : ", out);
    read_float(in, &nums[i]);
    fputs("Enter the wavespeed : (-20 to 20  NOT 0) eg. 2 : ", out);
    read_float(in, &wavespeeds[i]);
    if (wavespeeds[i] == 0.0f) // a still wave would never move: make it 1
        wavespeeds[i] = 1.0f;
    fputs("Enter the X position of the wave : (0 to 320) eg. 160 : ", out);
    read_float(in, &xpos[i]);
    fputs("Enter the Y position of the wave : (0 to 200) eg. 100 : ", out);
    read_float(in, &ypos[i]);
}

void dialogue(FILE *in, FILE *out, FILE *err)
{
    fputs("How many waves would you like ? ", out);
    read_int(in, &nolines);
    if (nolines > maxwaves) {
        fprintf(err, "ripples: at most %d waves can be shown; asking for %d\n", maxwaves, maxwaves);
        nolines = maxwaves;
    }
    for (int i = 0; i < nolines; i++)
        ask_wave(in, out, i);
    fflush(out); // prompts of typed-ahead answers belong on the console before the picture
}

bool prompts_written(FILE *out, FILE *err)
{
    if (fflush(out) == 0 && !ferror(out))
        return true;
    fprintf(err, "ripples: cannot write the questions to standard output\n");
    return false;
}
