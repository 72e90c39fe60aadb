// The keyboard's focus on the program's window where no window manager
// gives it.
#include "x11/focus.h"

#include <allegro.h>
#include <xalleg.h>

#include "x11/wm_presence.h"

// The focus call's own error (the window taken off the screen meanwhile)
// is no failure of the run.
static int ignore_error(Display *, XErrorEvent *)
{
    return 0;
}

void take_focus_unmanaged()
{
    XLOCK();
    Display *d = _xwin.display;
    XSync(d, False); // earlier requests' errors still go to the run's handler
    const XErrorHandler run_handler = XSetErrorHandler(ignore_error);
    XWindowAttributes a;
    if (!window_manager_runs(d) && XGetWindowAttributes(d, _xwin.wm_window, &a) && a.map_state == IsViewable)
        XSetInputFocus(d, _xwin.wm_window, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    XSetErrorHandler(run_handler);
    XUNLOCK();
}
