// Which window manager runs.
#include "x11/wm_presence.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>

namespace {

// An EWMH window manager names a window of its own on the root. The name
// outlives a manager that died; the redirect does not.
struct Manager {
    bool redirects = false;
    long check = 0;

    bool operator==(const Manager &o) const
    {
        return redirects == o.redirects && check == o.check;
    }
};

Manager remembered;

Manager running(Display *d)
{
    Manager m;
    const Window root = XDefaultRootWindow(d);
    m.redirects = window_manager_runs(d);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW,
                           &type, &format, &n, &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && n == 1)
        m.check = reinterpret_cast<long *>(data)[0];
    if (data != nullptr)
        XFree(data);
    return m;
}

} // namespace

// The root's attributes tell which events any client has selected there.
bool window_manager_runs(Display *d)
{
    XWindowAttributes a;
    return XGetWindowAttributes(d, XDefaultRootWindow(d), &a) &&
           (a.all_event_masks & SubstructureRedirectMask);
}

void remember_window_manager()
{
    XLOCK();
    remembered = running(_xwin.display);
    XUNLOCK();
}

bool window_manager_differs()
{
    return !(running(_xwin.display) == remembered);
}
