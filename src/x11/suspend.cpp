// A stop while the picture has the screen.
#include "x11/suspend.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "x11/display.h"
#include "x11/signals.h"

// The full screen holds the display's mode and every key and pointer
// event of the desktop: held through a stop, nothing else could be used
// until someone sent SIGCONT. Text mode lets go of all three; setting the
// mode again takes them back.
void suspend_run()
{
    if (is_windowed_mode()) {
        stop_by_signal();
        return;
    }
    give_back_display();
    stop_by_signal();
    if (!retake_display()) {
        report_mode_failure("cannot take the screen again after the stop");
        exit(1);
    }
}
