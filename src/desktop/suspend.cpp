// A stop while the picture has the screen.
#include "suspend.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "display.h"
#include "signals.h"

// The full screen holds the display's mode and every key and pointer
// event of the desktop: held through a stop, nothing else could be used
// until someone sent SIGCONT. Back in text mode Allegro has let go of all
// three; setting the mode again takes them back.
void suspend_run()
{
    if (is_windowed_mode()) {
        stop_by_signal();
        return;
    }
    destroy_bitmap(page1);
    destroy_bitmap(page2);
    page1 = page2 = active_page = nullptr;
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    stop_by_signal();
    if (!retake_display()) {
        fprintf(stderr, "ripples: cannot take the screen again after the stop: %s\n", allegro_error);
        exit(1);
    }
}
