// The rests of Allegro's background thread, 10 ms instead of 1 ms, and
// its passes' round trips to the X server left out where no event is queued.
#pragma once

// From the thread's next pass on; call once, after allegro_init.
void lengthen_background_rests();
