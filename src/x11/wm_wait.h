// The wait for the window manager to show the program's window, bounded.
#pragma once

// Allegro's set_gfx_mode, but its wait for the window manager to map the
// window ends after a few seconds: the mode is then given back (text mode)
// and -1 returned, with window_not_shown() true until the next call. An
// ending signal during the wait ends the run at once; a stop stops it, and
// the wait starts again once it is continued.
int set_mode_in_time(int driver, int w, int h, int v_w, int v_h);
bool window_not_shown();

// "ripples: the window manager did not show the window in 3 s", and
// "; THEN" where the run goes on otherwise.
void say_window_not_shown(const char *then);
