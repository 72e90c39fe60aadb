// The Windows program's part of the frame loop: its endings and its flip.
#pragma once

#include "desktop/frame.h"

const FrontEnd &windows_front_end();
