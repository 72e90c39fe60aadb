// The signals that end the run or stop it: while the dialogue waits, while
// the X display is being reached, and while the picture runs.
#pragma once

#include <array>
#include <csignal>

extern volatile std::sig_atomic_t stop_signal; // a signal that ends the run, seen while animating, or 0
extern volatile std::sig_atomic_t
    suspend_signal; // a stop signal (TSTP, TTIN, TTOU) seen while animating, or 0

void catch_dialogue_signals(); // end at once, by the signal, with Allegro's notice
void catch_stop_signals();     // let the frame loop end, or stop, at a frame top
void end_by_signal();          // leave the graphics mode, then end by stop_signal
void stop_by_signal();         // stop as suspend_signal would have; returns once continued

// The handling of every signal that ends the run, kept aside and put back
// around a stretch that handles them otherwise.
using EndingActions = std::array<struct sigaction, 12>;
EndingActions ending_actions();
void restore_ending_actions(const EndingActions &actions);
