// The console dialogue that fills the wave table.
#include "dialogue.h"

#include <climits>

#include "waves.h"

// A failed conversion stores nothing: the destination keeps its zero, and
// the offending character stays unread for the next question.
// A count beyond the int range saturates instead of wrapping round (read
// as int, 4294967297 would become 1), so that it meets the wave cap.
static void read_int(FILE *in, int *dst)
{
    long v = 0;
    if (fscanf(in, "%ld", &v) == 1) // NOLINT(cert-err34-c): formatted input is the dialogue's own
        *dst = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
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
