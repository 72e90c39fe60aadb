// The screen changing under the program: a new resolution (RandR's screen
// change) or monitors added, removed or moved.
#pragma once

// Once Allegro's display is open (called at each scaled mode set; the first
// call does it): RandR's screen changes asked for, taken from the wire as
// they arrive, whichever thread reads them.
void watch_screen_changes();

// From the event handler's thread, on each of its passes (Allegro's X lock
// held): Xlib's screen size brought up to date after a screen change, and
// the monitors and the window manager compared with those of the last mode
// set, at once after a change and every quarter second in any case (a
// monitor set or deleted, or a window manager gone, sends no event).
void note_screen_changes();

// True once after the screen, its monitors or its window manager changed.
bool screen_changed();
