// The console dialogue that fills the wave table.
#pragma once

#include <cstdio>

// Asks for the wave count and each wave's parameters, reading answers from
// `in`, writing prompts to `out` and the wave-cap notice to `err`.
void dialogue(FILE *in, FILE *out, FILE *err);
