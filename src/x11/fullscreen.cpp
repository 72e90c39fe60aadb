// The full screen at the desktop's own resolution.
#include "x11/fullscreen.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/extensions/xf86vmode.h>

#include <algorithm>
#include <atomic>
#include <ctime>

#include "core/refresh.h"
#include "x11/display.h"
#include "x11/monitors.h"
#include "x11/replacements.h"
#include "x11/screen_change.h"
#include "x11/signals.h"

static std::atomic<bool> mode_switch_refused;

using VidModeQuery = Bool (*)(Display *, int *, int *);

// Allegro asks XF86VidModeQueryExtension before it switches the mode. This
// definition in the program is found before libXxf86vm's, so it answers
// Allegro's question as well.
extern "C" Bool XF86VidModeQueryExtension(Display *dpy, int *event_base, int *error_base)
{
    static const VidModeQuery real = real_function_if_any<VidModeQuery>("XF86VidModeQueryExtension");
    return !mode_switch_refused && real != nullptr && real(dpy, event_base, error_base);
}

void refuse_mode_switch(bool refused)
{
    mode_switch_refused = refused;
}

static Atom atom(const char *name)
{
    return XInternAtom(_xwin.display, name, False);
}

// A window property of 32-bit items: the first `wanted` of them, and how
// many there were.
static unsigned long window_longs(Window w, Atom property, Atom type, long *into, unsigned long wanted)
{
    Atom got_type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(_xwin.display, w, property, 0, 1024, False, type, &got_type, &format, &n, &left,
                           &data) != Success)
        return 0;
    if (got_type != type || format != 32)
        n = 0;
    for (unsigned long i = 0; i < n && i < wanted; i++)
        into[i] = reinterpret_cast<long *>(data)[i];
    if (data != nullptr)
        XFree(data);
    return n;
}

static bool lists_atom(Window w, Atom property, Atom wanted)
{
    long items[1024];
    const unsigned long n = window_longs(w, property, XA_ATOM, items, 1024);
    for (unsigned long i = 0; i < n && i < 1024; i++)
        if (static_cast<Atom>(items[i]) == wanted)
            return true;
    return false;
}

// The check's own errors are answers (no window manager), not failures of
// the run.
static bool check_refused;

static int note_check_error(Display *, XErrorEvent *)
{
    check_refused = true;
    return 0;
}

// An EWMH window manager names a window of its own on the root window, and
// that window names itself the same way. The name outlives a window manager
// that has died, and any client may set it: a window that is gone (BadWindow)
// means no window manager, under an error handler of the check's own while
// Allegro's X lock keeps its thread's requests out.
bool wm_offers_fullscreen()
{
    XLOCK();
    XSync(_xwin.display, False); // earlier requests' errors still go to the run's handler
    check_refused = false;
    const XErrorHandler run_handler = XSetErrorHandler(note_check_error);
    const Window root = XDefaultRootWindow(_xwin.display);
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    long wm = 0, self = 0;
    const bool offers = window_longs(root, check, XA_WINDOW, &wm, 1) == 1 &&
                        window_longs(static_cast<Window>(wm), check, XA_WINDOW, &self, 1) == 1 &&
                        self == wm &&
                        lists_atom(root, atom("_NET_SUPPORTED"), atom("_NET_WM_STATE_FULLSCREEN"));
    XSync(_xwin.display, False);
    XSetErrorHandler(run_handler);
    XUNLOCK();
    return offers && !check_refused;
}

// EWMH: before the window is mapped the client sets _NET_WM_STATE itself;
// once it is mapped, it asks the window manager with a message to the root.
static void send_state(long action)
{
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = _xwin.wm_window;
    e.xclient.message_type = atom("_NET_WM_STATE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = action; // 0 remove, 1 add
    e.xclient.data.l[1] = static_cast<long>(atom("_NET_WM_STATE_FULLSCREEN"));
    e.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(_xwin.display, XDefaultRootWindow(_xwin.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void mark_fullscreen()
{
    XLOCK();
    const Atom fullscreen = atom("_NET_WM_STATE_FULLSCREEN");
    XChangeProperty(_xwin.display, _xwin.wm_window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&fullscreen), 1);
    XUNLOCK();
}

// The monitor a full screen was asked on, on the root window, while it is
// held; of no size otherwise. Read and written with Allegro's X lock held.
static Area held_on = {0, 0, 0, 0};

// The part of the window on the held monitor: a window manager may give a
// full-screen window larger than its monitor, over the whole X screen
// (mutter and kwin on monitors they do not tell apart) or at the monitor's
// corner (openbox, with a --scale too large), where the middle of the
// window is not what is seen on the monitor. The whole window where it
// misses the monitor (held full screen on another) or none is held.
static Area seen_part(int w, int h)
{
    Window child = None;
    int ox = 0, oy = 0; // the window's corner on the root window
    if (held_on.w <= 0 || !XTranslateCoordinates(_xwin.display, _xwin.wm_window,
                                                 XDefaultRootWindow(_xwin.display), 0, 0, &ox, &oy, &child))
        return {0, 0, w, h};
    const int left = std::max(held_on.x, ox), top = std::max(held_on.y, oy);
    const int right = std::min(held_on.x + held_on.w, ox + w),
              bottom = std::min(held_on.y + held_on.h, oy + h);
    if (right <= left || bottom <= top)
        return {0, 0, w, h};
    return {left - ox, top - oy, right - left, bottom - top};
}

static void centre_picture(int w, int h)
{
    const Area part = seen_part(w, h);
    XMoveWindow(_xwin.display, _xwin.window, part.x + (part.w - _xwin.window_width) / 2,
                part.y + (part.h - _xwin.window_height) / 2);
}

// A window manager holds a full-screen window over a monitor, in that
// state: the one it puts the window on, which a compositor chooses itself
// (sway its focused output, whatever Xwayland's pointer says), else, where
// the window is as large as the monitor asked on or larger (over the whole
// X screen, say), that one. Once it is, the picture goes to that monitor's
// part of it here, whichever of this and the event handler sees the new
// size first.
static bool held_full_screen(const Area &asked, Area *granted)
{
    XWindowAttributes a;
    Window child = None;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(_xwin.display, _xwin.wm_window, &a) ||
        !XTranslateCoordinates(_xwin.display, _xwin.wm_window, XDefaultRootWindow(_xwin.display), 0, 0, &x,
                               &y, &child) ||
        !lists_atom(_xwin.wm_window, atom("_NET_WM_STATE"), atom("_NET_WM_STATE_FULLSCREEN")))
        return false;
    if (!listed_monitor({x, y, a.width, a.height}, granted)) {
        if (a.width < asked.w || a.height < asked.h)
            return false;
        *granted = asked;
    }
    held_on = *granted;
    centre_picture(a.width, a.height);
    return true;
}

static const long long grant_wait_ns = 3000000000LL; // a window manager answers in milliseconds

bool fullscreen_granted(const Area &monitor, Area *granted)
{
    // Allegro's window keeps its own size as the least and the most; a
    // window manager may refuse to stretch such a window over the screen.
    XLOCK();
    held_on = monitor;
    XSizeHints *hints = XAllocSizeHints();
    if (hints != nullptr) {
        hints->flags = PBaseSize;
        hints->base_width = _xwin.window_width;
        hints->base_height = _xwin.window_height;
        XSetWMNormalHints(_xwin.display, _xwin.wm_window, hints);
        XFree(hints);
    }
    send_state(1);
    XFlush(_xwin.display);
    XUNLOCK();
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        XLOCK();
        const bool covered = held_full_screen(monitor, granted);
        XUNLOCK();
        // Esc and the close button end the run at the next frame top,
        // whatever the window manager does meanwhile; Esc may be let go
        // before that top.
        if (key[KEY_ESC])
            close_requested = true;
        if (covered || close_requested)
            return true;
        // A signal does not wait out the answer: an ending one ends the
        // run here, and a stop stops this window, which holds nothing
        // (the wait then starts again).
        if (stop_signal)
            end_by_signal();
        if (suspend_signal) {
            stop_by_signal();
            clock_gettime(CLOCK_MONOTONIC, &start);
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (ns_between(start, now) > grant_wait_ns)
            return false;
        rest(10);
    }
}

static bool managed()
{
    long state = 0;
    const Atom wm_state = atom("WM_STATE");
    return window_longs(_xwin.wm_window, wm_state, wm_state, &state, 1) == 1 && state != WithdrawnState;
}

static const long long withdraw_wait_ns = 500000000;

void withdraw_window()
{
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        XLOCK();
        const bool held = managed();
        XUNLOCK();
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (!held || ns_between(start, now) > withdraw_wait_ns)
            return;
        rest(2);
    }
}

void unmark_fullscreen()
{
    XLOCK();
    held_on = {0, 0, 0, 0};
    send_state(0);
    XDeleteProperty(_xwin.display, _xwin.wm_window, atom("_NET_WM_STATE"));
    XSync(_xwin.display, False);
    XUNLOCK();
}

// Passes of the handler below left to look at the window's size without an
// event saying it changed.
static std::atomic<int> unsettled_passes;

// Allegro reads its events in its own thread and passes over ConfigureNotify;
// this handler, run there in its place, takes those of the managed window
// first. It runs with Allegro's X lock held.
//
// An event's size may be gone already (kwin, leaving the full screen, gives
// back the size the window was mapped at after the program has set its
// own), and the event of the last size may never come here: Allegro's mode
// set takes the events it waits through. So the picture is centred in the
// size the window has now, on every event, and on every pass for a while
// after a mode set.
static void centre_then_handle_input()
{
    XEvent e;
    bool moved = false;
    while (XCheckTypedWindowEvent(_xwin.display, _xwin.wm_window, ConfigureNotify, &e))
        moved = true;
    if (unsettled_passes > 0) {
        unsettled_passes--;
        moved = true;
    }
    // Allegro's own full-screen window centres the picture itself.
    XWindowAttributes a;
    if (moved && _xwin.fs_window == None && XGetWindowAttributes(_xwin.display, _xwin.wm_window, &a))
        centre_picture(a.width, a.height);
    note_screen_changes();
    _xwin_private_handle_input();
}

// The picture's window keeps its place in the managed window across a mode
// set (the full screen's centre, say), and Allegro's thread may have moved
// it meanwhile by the sizes of neither mode: centred now, before the first
// frame is shown in it, rather than at the handler's next pass.
void settle_picture_place()
{
    XLOCK();
    XWindowAttributes a;
    if (_xwin.fs_window == None && XGetWindowAttributes(_xwin.display, _xwin.wm_window, &a))
        centre_picture(a.width, a.height);
    XUNLOCK();
    unsettled_passes = 100; // a second of 10 ms passes
}

void keep_picture_centred()
{
    _xwin_input_handler = centre_then_handle_input;
}
