/*
 * Fills two constant tables of functions through which the shared frame loop and the run's end
 * reach the Windows display and console.
 */
#include "windows/front_end.h"

#include <cstdio>

#include "windows/allegro_win.h"
#include "windows/console.h"
#include "windows/display.h"

namespace {

bool ending()
{
    return close_requested || console_ending != 0;
}

// Windows has no job control: nothing stops the picture.
bool stopped()
{
    return false;
}

const FrontEnd windows = {ending, stopped, switch_presentation, follow_screen_change, flip_pages, drawing};

void nothing_before_the_display() {}

void no_mode()
{
    fprintf(stderr, "ripples: cannot set the graphics mode: %s\n", allegro_error);
}

int loop_ended(LoopEnd why)
{
    // Tested before the lost mode because end_by_console_event never returns: it releases the
    // handler thread, which holds a closing console open for up to 4 s, and exits with its own
    // code.
    if (console_ending != 0) {
        allegro_exit(); // the screen given back before the line
        end_by_console_event();
    }
    if (why == LoopEnd::mode_lost) {
        no_mode();
        return 1;
    }
    return 0;
}

const RunEnds windows_ends = {nothing_before_the_display, no_mode, loop_ended};

} // namespace

const FrontEnd &windows_front_end()
{
    return windows;
}

const RunEnds &windows_run_ends()
{
    return windows_ends;
}
