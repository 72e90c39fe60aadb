// Interrupt, termination and quit signals: while the dialogue waits, and
// while the picture runs.
#pragma once

#include <csignal>

extern volatile std::sig_atomic_t stop_signal; // the signal seen while animating, or 0

void catch_dialogue_signals(); // end at once, by the signal, with Allegro's notice
void catch_stop_signals();     // let the frame loop end at a frame top
void end_by_signal();          // leave the graphics mode, then end by stop_signal
