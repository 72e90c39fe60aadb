#include "x11/front_end.h"

#include "x11/display.h"
#include "x11/key_backlog.h"
#include "x11/signals.h"
#include "x11/suspend.h"
#include "x11/x_errors.h"

namespace {

bool ending()
{
    return escape_after_backlog() || close_requested || stop_signal || display_failed;
}

bool stopped()
{
    if (!suspend_signal)
        return false;
    suspend_run();
    return true;
}

const FrontEnd x11 = {ending, stopped, switch_presentation, follow_screen_change, flip_pages};

} // namespace

const FrontEnd &x11_front_end()
{
    return x11;
}
