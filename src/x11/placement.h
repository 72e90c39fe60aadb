// Where the next window Allegro maps is to appear.
#pragma once

// Allegro maps its window at (0, 0) with hints that name no position, so a
// window manager puts it where its own rule says (openbox: on the primary
// monitor). From here on its size hints say the window's own place, which
// window managers keep.
void place_next_window(int x, int y);
