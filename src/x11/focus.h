// The keyboard's focus on the program's window where no window manager
// gives it.
#pragma once

// With no window manager the X server sends the keys to the window under
// the pointer, and a switch or a refit leaves the pointer where it was:
// often outside the new window, or on another monitor. After each mode set
// the shown window takes the focus itself, where no window manager runs.
void take_focus_unmanaged();
