// The X11 program's part of the frame loop: its endings, its stops by job
// control and its flip.
#pragma once

#include "desktop/frame.h"

const FrontEnd &x11_front_end();
