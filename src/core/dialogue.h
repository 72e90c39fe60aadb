// The console dialogue that fills the wave table.
#pragma once

#include <cstdio>

// Asks for the wave count and each wave's parameters, reading answers from
// `in`, writing prompts to `out` and the wave-cap notice to `err`.
void dialogue(FILE *in, FILE *out, FILE *err);

// The prompts all reached `out` (a full disk or a closed pipe loses them);
// otherwise one line on `err` and false.
bool prompts_written(FILE *out, FILE *err);
