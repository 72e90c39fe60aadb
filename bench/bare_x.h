// A bare Xlib + MIT-SHM window of 320K x 200K showing a frame of colour
// indices through the grey ramp, put on the window every tick of the 70 Hz
// grid and waited for each time; the references `make cpu` measures the
// program against.
#pragma once

// Runs until Esc or the close button. With `each_tick` the frame is turned
// into the image anew before every put (the frame written each tick);
// without, once before the first (a prepared frame, nothing computed).
// argv may name the scale K, 1 to 16 (default 1). Returns the exit status.
int bare_x_main(int argc, char **argv, const char *name, bool each_tick);
