// The screen changing under the program.
#include "x11/screen_change.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/extensions/Xrandr.h>

#include <atomic>

#include "x11/monitors.h"
#include "x11/wm_presence.h"

// Xlib's hook on the reading of events; its header defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

using WireToEvent = Bool (*)(Display *, XEvent *, xEvent *);

WireToEvent xrandr_wire;            // libXrandr's own conversion of the event
XRRScreenChangeNotifyEvent arrived; // the last screen change read, under Xlib's lock
std::atomic<bool> unapplied;        // it has not reached XRRUpdateConfiguration yet
std::atomic<bool> changed;
int passes;

// Allegro's event handler reads every queued event and drops those it does
// not know, so a screen change is taken here, as Xlib reads it off the wire.
// Only a copy: no request may be made inside Xlib's reading.
Bool take_screen_change(Display *d, XEvent *e, xEvent *wire)
{
    const Bool converted = xrandr_wire(d, e, wire);
    if (converted) {
        arrived = *reinterpret_cast<XRRScreenChangeNotifyEvent *>(e);
        unapplied = true;
    }
    return converted;
}

const int passes_between_looks = 25; // the handler passes every 10 ms

} // namespace

void watch_screen_changes()
{
    static bool watching = false;
    XLOCK();
    Display *d = _xwin.display;
    int event = 0, error = 0;
    if (!watching && XRRQueryExtension(d, &event, &error)) { // sets up libXrandr's conversions first
        XRRSelectInput(d, XDefaultRootWindow(d), RRScreenChangeNotifyMask);
        xrandr_wire = XESetWireToEvent(d, event + RRScreenChangeNotify, take_screen_change);
        watching = true;
    }
    XUNLOCK();
}

void note_screen_changes()
{
    bool look = ++passes >= passes_between_looks;
    if (unapplied.exchange(false)) {
        XRRUpdateConfiguration(reinterpret_cast<XEvent *>(&arrived));
        look = true;
    }
    if (!look)
        return;
    passes = 0;
    if (layout_differs() || window_manager_differs())
        changed = true;
}

bool screen_changed()
{
    return changed.exchange(false);
}
