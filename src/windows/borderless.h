// The full screen as a borderless window over the whole monitor, the way
// Windows programs show a full screen without changing the video mode.
#pragma once

struct MonitorRect {
    int x, y, w, h;
};

// The monitor the program's console is on (the primary one when it has no
// console window), in desktop coordinates.
MonitorRect start_monitor();

// Before Allegro's windowed driver sizes its window for the monitor (out of
// any graphics mode, which gives the window Allegro's own style back): no
// caption or border, so that the window's whole size is the picture's room.
void drop_borders();
// After the mode is set: the window over the whole monitor, on top of the
// taskbar. False when it does not cover it exactly.
bool cover_monitor(const MonitorRect &m);
