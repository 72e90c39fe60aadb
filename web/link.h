// The answers that give the waves on screen, for a link to them.
#pragma once

extern "C" {
// The wave count and each wave's five answers as stored, separated by
// commas, each number in the fewest digits that read back to the same float.
const char *answers_text();
}
