// The command line: --help, -h and --version, answered before Allegro starts,
// so that they work without a display.
#pragma once

#include <cstdio>

// Reads the arguments left to right and acts on the first one: --help or -h
// prints the usage on `out`, --version prints "ripples <version>" on `out`;
// anything else is an error on `err`. Returns -1 when there are no arguments
// (the run goes on), otherwise the exit status: 0 after the help or the
// version, 1 when `out` cannot be written, 2 for an unknown argument.
int handle_options(int argc, char **argv, FILE *out, FILE *err);
