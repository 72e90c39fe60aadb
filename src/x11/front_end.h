// The X11 program's part of the frame loop: its endings, its stops by job
// control and its flip; and its part of the run's end.
#pragma once

#include "desktop/frame.h"
#include "desktop/run.h"

const FrontEnd &x11_front_end();
const RunEnds &x11_run_ends();
