// The Windows program's part of the frame loop: its endings and its flip;
// and its part of the run's end.
#pragma once

#include "desktop/frame.h"
#include "desktop/run.h"

const FrontEnd &windows_front_end();
const RunEnds &windows_run_ends();
