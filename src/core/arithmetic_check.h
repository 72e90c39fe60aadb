// The start-up check that this build's floating point keeps the
// double-double arithmetic exact: without it the sine, and so the picture,
// may come out wrong on a build made with other flags.
#pragma once

#include <cstdio>

// Whether a few known exact products and sums come out exactly; if not,
// one line on err saying why the program will not run.
bool arithmetic_sound(std::FILE *err);
