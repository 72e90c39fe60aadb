#include "front_end.h"

#include "console.h"
#include "display.h"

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

const FrontEnd windows = {ending, stopped, switch_presentation, flip_pages};

} // namespace

const FrontEnd &windows_front_end()
{
    return windows;
}
