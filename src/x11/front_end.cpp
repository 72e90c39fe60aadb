#include "front_end.h"

#include "display.h"
#include "key_backlog.h"
#include "signals.h"
#include "suspend.h"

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
