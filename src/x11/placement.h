// Where the next window Allegro maps is to appear.
#pragma once

// Allegro maps its window at (0, 0) with hints that name no position, so a
// window manager puts it where its own rule says (openbox: on the primary
// monitor). From here on its size hints say the window's own place, which
// window managers keep. A window to be held full screen is mapped without
// Allegro's least and most size, which would keep a window manager from
// stretching it over the monitor at once (openbox first shows it framed).
// A window with no room left around it for a window manager's frame is
// asked to have none, so that all of it stays on the monitor.
void place_next_window(int x, int y, bool full_screen, bool no_frame);

// After the mode set has shown a window placed so: a window manager that
// put it elsewhere all the same (kwin, a window it held full screen before,
// at the screen's corner) is asked to move it there, as a client may ask.
void keep_window_placed();
