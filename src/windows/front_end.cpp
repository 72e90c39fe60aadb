#include "windows/front_end.h"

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

// The monitor's changes are not followed: the picture keeps its place.
bool same_screen()
{
    return true;
}

const FrontEnd windows = {ending, stopped, switch_presentation, same_screen, flip_pages};

} // namespace

const FrontEnd &windows_front_end()
{
    return windows;
}
