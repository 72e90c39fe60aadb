// The run after the dialogue, as both programs take it: the tables, the
// phases, the flash check, the display, the frames and how they ended.
#pragma once

#include "desktop/frame.h"

struct Options;

// What differs between the desktops around the frames.
struct RunEnds {
    void (*display_opening)();      // just before the display is set up
    void (*no_mode)();              // the line saying why no mode could be set at the start
    int (*loop_ended)(LoopEnd why); // what the end of the frames says, and the run's status
};

int run_picture(const Options &options, const FrontEnd &front_end, const RunEnds &ends); // the run's status
