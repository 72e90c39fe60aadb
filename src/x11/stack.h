// The stack the run needs, under a limit set by whoever started it.
#pragma once

#include <cstdio>

// At least the stack the run needs for the main thread and for every
// thread made from here on (Allegro's, the connect deadline's): the soft
// limit raised to it where the hard limit allows. Otherwise one line on
// `err` and false.
bool enough_stack(FILE *err);
