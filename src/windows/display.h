// The picture on Windows: full screen at the desktop's resolution or a
// window, two video pages shown in turn, the flip paced by the refresh grid:
// desktop/display.h's display on Windows.
#pragma once

#include <atomic>

#include "desktop/display.h"

extern std::atomic<bool> close_requested; // the window's close button, set from Allegro's thread
