// The full screen's grabs of the keyboard and the pointer, waited for
// while another client holds them.
#pragma once

// What the last grab that failed could not take ("keyboard", "pointer"),
// or null when none has failed since forget_grab_refusal.
const char *grab_refused();
void forget_grab_refusal();
