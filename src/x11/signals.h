// The signals that end the run or stop it: while Allegro sets itself up,
// while the dialogue waits, while the X display is being reached, and
// while the picture runs.
#pragma once

#include <array>
#include <csignal>

extern volatile std::sig_atomic_t stop_signal; // the first signal that ended the run while animating, or 0
extern volatile std::sig_atomic_t
    suspend_signal; // a stop signal (TSTP, TTIN, TTOU) seen while animating and not yet continued, or 0

void hold_ending_signals();    // first thing: notes which are ignored, and holds the rest back
void release_ending_signals(); // lets them in again: one held meanwhile acts now
void catch_dialogue_signals(); // end at once, by the signal, with Allegro's notice
void end_by_signal();          // leave the graphics mode, then end by stop_signal
void stop_by_signal();         // stop as suspend_signal would have; returns once continued

// Let the frame loop end, or stop, at a frame top; an end held up is told
// apart by whether a thread waits on the X connection. False, with one
// line, where its watching thread cannot start.
bool catch_stop_signals(int display_connection);

// The handling of every signal that ends the run, and whether they are
// held, kept aside and put back around a stretch that handles them
// otherwise.
struct EndingActions {
    std::array<struct sigaction, NSIG> actions; // by signal number
    sigset_t mask;
};
EndingActions ending_actions();
void restore_ending_actions(const EndingActions &before);
