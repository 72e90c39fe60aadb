// Which window manager runs, to notice one that dies or is replaced while
// the picture is shown.
#pragma once

#include <X11/Xlib.h>

// A window manager holds SubstructureRedirect on the root: any one, EWMH
// or not, alive. Allegro's X lock held.
bool window_manager_runs(Display *d);

// At each scaled mode set, before it asks anything of the window manager.
// Takes Allegro's X lock.
void remember_window_manager();

// From the event handler's thread (Allegro's X lock held): whether a window
// manager has come, gone or been replaced since remember_window_manager.
bool window_manager_differs();
