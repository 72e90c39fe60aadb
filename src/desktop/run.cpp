// The run after the dialogue, as both programs take it.
#include "desktop/run.h"

#include <cstdio>

#include "core/render.h"
#include "core/waves.h"
#include "desktop/display.h"
#include "desktop/hold.h"
#include "desktop/options.h"

int run_picture(const Options &options, const FrontEnd &front_end, const RunEnds &ends)
{
    build_tables();
    reset_phases();
    prepare_render();
    // Needs the tables built above, and comes before display_opening, so running out of memory
    // here ends the run with status 1 and no screen opened.
    if (!hold_flashing_picture(options.allow_flashing, stderr))
        return 1;
    ends.display_opening();
    choose_display(options);
    if (!display_setup()) {
        ends.no_mode();
        return 1;
    }
    start_motion();
    // The status is whatever loop_ended makes of the loop's reason.
    return ends.loop_ended(frame_loop(front_end));
}
