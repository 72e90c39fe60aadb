/*
 * Fills two tables of functions, one that the frame loop calls and one for the run's start and
 * end, with the X11 versions. The checks made during the loop read flags set elsewhere. Once the
 * loop is over, loop_ended reads them again to pick the exit: a signal first, then a lost display,
 * then a lost mode, else 0.
 */
#include "x11/front_end.h"

#include <allegro.h>

#include "x11/display.h"
#include "x11/key_backlog.h"
#include "x11/signals.h"
#include "x11/suspend.h"
#include "x11/x_errors.h"

namespace {

bool ending()
{
    // Stands first in the chain so that the queued events are read on every call, even when
    // another flag is already set.
    return escape_after_backlog() || close_requested || stop_signal || display_failed;
}

bool stopped()
{
    if (!suspend_signal)
        return false;
    suspend_run();
    return true;
}

const FrontEnd x11 = {ending, stopped, switch_presentation, follow_screen_change, flip_pages, drawing};

void no_mode()
{
    if (display_failed)
        report_display_failure();
    else
        report_mode_failure("cannot set the graphics mode");
}

int loop_ended(LoopEnd why)
{
    if (stop_signal)
        end_by_signal();
    if (display_failed) {
        report_display_failure();
        return 1;
    }
    if (why == LoopEnd::mode_lost) {
        report_mode_failure("cannot set the graphics mode");
        return 1;
    }
    clear_keybuf();
    return 0;
}

// Esc presses noted from here on, however fast the keys come.
const RunEnds x11_ends = {watch_escape, no_mode, loop_ended};

} // namespace

const FrontEnd &x11_front_end()
{
    return x11;
}

const RunEnds &x11_run_ends()
{
    return x11_ends;
}
