// The dialogue over what was typed into the page's console panel.
#pragma once

extern "C" {
// Runs the dialogue from the start over the `length` bytes typed so far,
// with an empty wave table. With `ended` the answers end there, as a closed
// pipe does; otherwise the dialogue stops where it would wait for the next
// line. Returns 1 when it asked everything, 0 when it waits.
int run_dialogue(const char *typed, int length, int ended);

// What the dialogue wrote on its output and error streams, in the order it
// wrote it, up to the point where it finished or waits.
const char *dialogue_text();
int dialogue_length();
}
