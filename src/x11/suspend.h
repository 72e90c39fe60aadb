// A stop (SIGTSTP, SIGTTIN, SIGTTOU) while the picture has the screen.
#pragma once

// Gives back the full screen's mode, keyboard and pointer, stops, and on
// SIGCONT takes the screen again; a plain window just stops. Ends the run
// with status 1 when the screen cannot be taken again.
void suspend_run();
