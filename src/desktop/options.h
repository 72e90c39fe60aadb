// The command line, answered before Allegro starts, so that --help,
// --version and every mistake work without a display.
#pragma once

#include <cstdio>

#include "desktop/scale.h"

struct Options {
    Presentation presentation = Presentation::fullscreen;
    bool presentation_chosen = false; // --fullscreen or --window was given
    int scale = 0;                    // --scale N; 0: the largest that fits
    Aspect aspect = Aspect::square;
    bool allow_flashing = false; // --allow-flashing: a flashing picture starts moving at once
};

// Reads the arguments left to right: --help or -h prints the usage on `out`,
// --version prints "ripples <version>" on `out`, each at once; the display
// options fill `options`; anything else is an error on `err`. Returns -1
// when the run goes on, otherwise the exit status: 0 after the help or the
// version, 1 when `out` cannot be written, 2 for an argument the program
// does not take.
int handle_options(int argc, char **argv, FILE *out, FILE *err, Options *options);
