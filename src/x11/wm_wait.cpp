// The wait for the window manager to show the program's window, bounded.
#include "x11/wm_wait.h"

#include <allegro.h>
#include <xalleg.h>

#include <atomic>
#include <cstdio>
#include <ctime>

#include "core/refresh.h"
#include "x11/replacements.h"
#include "x11/signals.h"

namespace {

const int map_wait_seconds = 3; // a window manager maps a window in milliseconds
const long long map_wait_ns = map_wait_seconds * 1000000000LL;

std::atomic<bool> waiting; // a mode set of the program's own is under way
bool started;              // its wait for the map has begun, at `since`
bool gave_up;
bool not_shown;
timespec since;

bool wait_over()
{
    if (stop_signal)
        return true;
    if (suspend_signal) {
        stop_by_signal();
        clock_gettime(CLOCK_MONOTONIC, &since);
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return ns_between(since, now) > map_wait_ns;
}

// Allegro's wait ends at the MapNotify of the window it waits for: its
// full-screen cover while it has one, else the managed window.
void pretend_mapped(XEvent *e)
{
    *e = {};
    e->xmap.type = MapNotify;
    e->xmap.display = _xwin.display;
    e->xmap.event = e->xmap.window = _xwin.fs_window != None ? _xwin.fs_window : _xwin.wm_window;
}

bool shown()
{
    XWindowAttributes a;
    return XGetWindowAttributes(_xwin.display, _xwin.wm_window, &a) && a.map_state == IsViewable;
}

} // namespace

using CheckTypedEvent = Bool (*)(Display *, int, XEvent *);

// Allegro waits for the MapNotify of the window it has mapped by asking
// this every millisecond, with its X lock held, for ever: a window manager
// that never maps the window, or hangs, would keep the run there with no
// window and no word. This definition in the program is found before
// libX11's, so it takes Allegro's call as well. Only local work here: the
// lock is Allegro's.
extern "C" Bool XCheckTypedEvent(Display *d, int type, XEvent *e)
{
    static const CheckTypedEvent real = real_function<CheckTypedEvent>("XCheckTypedEvent");
    if (real(d, type, e))
        return True;
    if (!waiting || type != MapNotify)
        return False;
    if (!started) {
        clock_gettime(CLOCK_MONOTONIC, &since);
        started = true;
    }
    if (!wait_over())
        return False;
    waiting = false;
    gave_up = true;
    pretend_mapped(e);
    return True;
}

// A window given up on is withdrawn as the window manager is told to
// (ICCCM): it would otherwise show it once it answers its map request.
int set_mode_in_time(int driver, int w, int h, int v_w, int v_h)
{
    not_shown = gave_up = started = false;
    waiting = true;
    const int set = set_gfx_mode(driver, w, h, v_w, v_h);
    waiting = false;
    if (stop_signal)
        end_by_signal();
    if (!gave_up)
        return set;
    XLOCK();
    const bool mapped_meanwhile = shown();
    XUNLOCK();
    if (set == 0 && mapped_meanwhile)
        return 0;
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    XLOCK();
    XWithdrawWindow(_xwin.display, _xwin.wm_window, _xwin.screen);
    XSync(_xwin.display, False);
    XUNLOCK();
    not_shown = true;
    snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "the window manager did not show the window in %d s",
             map_wait_seconds);
    return -1;
}

bool window_not_shown()
{
    return not_shown;
}

void say_window_not_shown(const char *then)
{
    fflush(stdout);
    fprintf(stderr, "ripples: the window manager did not show the window in %d s%s%s\n", map_wait_seconds,
            then != nullptr ? "; " : "", then != nullptr ? then : "");
}
