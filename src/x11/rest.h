// The rests of Allegro's background thread: 10 ms instead of 1 ms.
#pragma once

// From the thread's next pass on; call once, after allegro_init.
void lengthen_background_rests();
