// The monitors of the X screen, and the one the picture goes on.
#include "x11/monitors.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <vector>

bool operator==(const Area &a, const Area &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

namespace {

// Two layouts are equal only with the same monitors in the same order, so a mere reordering of the
// list counts as a change.
struct Layout {
    std::vector<Area> monitors;
    int primary = 0; // its index in monitors
    int screen_w = 0, screen_h = 0;

    bool operator==(const Layout &o) const
    {
        return monitors == o.monitors && primary == o.primary && screen_w == o.screen_w &&
               screen_h == o.screen_h;
    }
};

bool has_monitor_list(Display *d)
{
    int event = 0, error = 0, major = 0, minor = 0;
    // XRRGetMonitors came with RandR 1.5: a server at 1.4 fails this test, one at 1.5 or 2.0
    // passes.
    return XRRQueryExtension(d, &event, &error) && XRRQueryVersion(d, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

// The listed monitors of a size, the primary's index among them (the
// first's where none is), or the whole screen where none has a size.
Layout tidied(const std::vector<ListedMonitor> &listed, int screen_w, int screen_h)
{
    Layout l;
    l.screen_w = screen_w;
    l.screen_h = screen_h;
    for (const ListedMonitor &m : listed) {
        if (m.area.w <= 0 || m.area.h <= 0)
            continue;
        // The index is taken before the push, so it counts only the monitors kept: with an entry
        // of no size first and the primary second, it is 0, not 1. A primary of no size was
        // skipped above and leaves the first as the choice.
        if (m.primary)
            l.primary = static_cast<int>(l.monitors.size());
        l.monitors.push_back(m.area);
    }
    // Keeps the list from being empty, so that primary is a valid index in every layout made here.
    if (l.monitors.empty())
        l.monitors.push_back({0, 0, screen_w, screen_h});
    return l;
}

// RandR 1.5's monitors (those `xrandr --setmonitor` makes included), else
// Xinerama's screens, else the whole screen. Xlib's screen size is the
// one the last RRScreenChangeNotify gave XRRUpdateConfiguration.
std::vector<ListedMonitor> listed_monitors(Display *d)
{
    std::vector<ListedMonitor> listed;
    if (has_monitor_list(d)) {
        int n = 0;
        XRRMonitorInfo *m = XRRGetMonitors(d, XDefaultRootWindow(d), True, &n);
        for (int i = 0; i < n; i++)
            listed.push_back({{m[i].x, m[i].y, m[i].width, m[i].height}, m[i].primary != 0});
        if (m != nullptr)
            XRRFreeMonitors(m);
    }
    int event = 0, error = 0;
    // Also tried where RandR 1.5 answered with an empty list. Xinerama's entries carry no primary
    // flag, so the choice among them falls to the first.
    if (listed.empty() && XineramaQueryExtension(d, &event, &error) && XineramaIsActive(d)) {
        int n = 0;
        XineramaScreenInfo *s = XineramaQueryScreens(d, &n);
        for (int i = 0; i < n; i++)
            listed.push_back({{s[i].x_org, s[i].y_org, s[i].width, s[i].height}, false});
        if (s != nullptr)
            XFree(s);
    }
    return listed;
}

Layout read_layout(Display *d)
{
    return tidied(listed_monitors(d), DisplayWidth(d, _xwin.screen), DisplayHeight(d, _xwin.screen));
}

bool holds(const Area &a, int x, int y)
{
    // The right and bottom edges are outside, so monitors side by side never share a point: with
    // one at x 0, 1920 wide, and the next at x 1920, the point x = 1920 is on the second alone. An
    // area of no size holds nothing.
    return x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
}

// The monitor holding the point, or -1.
int monitor_holding(const Layout &l, int x, int y)
{
    // Where monitors overlap, as mirrored ones do, the first listed wins.
    for (size_t i = 0; i < l.monitors.size(); i++)
        if (holds(l.monitors[i], x, y))
            return static_cast<int>(i);
    return -1;
}

// The pointer's place on the root window; false where it is on another screen.
bool pointer_place(Display *d, int *place)
{
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    return XQueryPointer(d, XDefaultRootWindow(d), &root, &child, &place[0], &place[1], &wx, &wy, &mask) != 0;
}

// Has no monitors until remember_layout is first called, while a layout that was read has at least
// one: layout_differs is true until then.
Layout remembered;

} // namespace

Area monitor_for(const std::vector<ListedMonitor> &listed, int screen_w, int screen_h, const int *point)
{
    const Layout l = tidied(listed, screen_w, screen_h);
    const int holding = point != nullptr ? monitor_holding(l, point[0], point[1]) : -1;
    return l.monitors[static_cast<size_t>(holding >= 0 ? holding : l.primary)];
}

bool monitor_holding_middle(const std::vector<ListedMonitor> &listed, Area was, Area *found)
{
    const Layout l = tidied(listed, 0, 0);
    const int i = monitor_holding(l, was.x + was.w / 2, was.y + was.h / 2);
    if (i >= 0)
        *found = l.monitors[static_cast<size_t>(i)];
    return i >= 0;
}

Area choose_monitor()
{
    XLOCK();
    Display *d = _xwin.display;
    // The list, the pointer and the screen's size are read under one hold of the lock, so
    // Allegro's thread handles no event between them.
    const std::vector<ListedMonitor> listed = listed_monitors(d);
    int pointer_at[2] = {0, 0};
    const bool here = pointer_place(d, pointer_at);
    const Area chosen = monitor_for(listed, DisplayWidth(d, _xwin.screen), DisplayHeight(d, _xwin.screen),
                                    here ? pointer_at : nullptr);
    XUNLOCK();
    return chosen;
}

Area monitor_at(Area was)
{
    XLOCK();
    const std::vector<ListedMonitor> listed = listed_monitors(_xwin.display);
    XUNLOCK();
    Area found = was;
    return monitor_holding_middle(listed, was, &found) ? found : choose_monitor();
}

bool listed_monitor(Area area, Area *found)
{
    // held_full_screen calls this with the X lock already held, so this hold nests inside that
    // one.
    XLOCK();
    const std::vector<ListedMonitor> listed = listed_monitors(_xwin.display);
    XUNLOCK();
    // Searches the list as the server gave it, without tidied's whole-screen entry: where no
    // monitor is listed the answer is false. All four numbers must match, so a window one pixel
    // off is not found.
    const auto m =
        std::find_if(listed.begin(), listed.end(), [&](const ListedMonitor &l) { return l.area == area; });
    if (m == listed.end())
        return false;
    *found = m->area;
    return true;
}

Area shown_window()
{
    XLOCK();
    Display *d = _xwin.display;
    XWindowAttributes a;
    Window child = 0;
    int x = 0, y = 0;
    Area shown = {0, 0, 0, 0};
    // The position is asked for only once the window is known to be viewable; if any step fails,
    // the area of no size is returned.
    if (XGetWindowAttributes(d, _xwin.wm_window, &a) && a.map_state == IsViewable &&
        XTranslateCoordinates(d, _xwin.wm_window, XDefaultRootWindow(d), 0, 0, &x, &y, &child))
        shown = {x, y, a.width, a.height};
    XUNLOCK();
    return shown;
}

Area work_area_on(Area monitor)
{
    XLOCK();
    Display *d = _xwin.display;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char *data = nullptr;
    long area[4] = {0, 0, 0, 0};
    // Four items are asked for, the first desktop's x, y, width and height. A missing property,
    // another type or a shorter one counts as no work area.
    const bool found =
        XGetWindowProperty(d, XDefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &n, &left, &data) == Success &&
        type == XA_CARDINAL && format == 32 && n == 4;
    // Xlib hands over items of format 32 as longs, which may be 64 bits wide, hence the cast to
    // long and not to a 32-bit type.
    if (found)
        std::copy_n(reinterpret_cast<long *>(data), 4, area);
    if (data != nullptr)
        XFree(data);
    XUNLOCK();
    if (!found)
        return monitor;
    // The work area of the first desktop spans every monitor: its part on this one.
    const long x0 = std::max<long>(monitor.x, area[0]), y0 = std::max<long>(monitor.y, area[1]);
    // For a monitor at (1920, 0) of 1280 x 1024 and a work area at (0, 27) of 3200 x 1053, the
    // corners are (1920, 27) and (3200, 1024), so the result is 1280 x 997 at (1920, 27).
    const long x1 = std::min<long>(monitor.x + monitor.w, area[0] + area[2]);
    const long y1 = std::min<long>(monitor.y + monitor.h, area[1] + area[3]);
    if (x1 <= x0 || y1 <= y0)
        return monitor;
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

void remember_layout()
{
    XLOCK();
    remembered = read_layout(_xwin.display);
    XUNLOCK();
}

bool layout_differs()
{
    XLOCK();
    // The new layout is not stored, so the answer stays true on later calls until remember_layout
    // is called or the old layout returns.
    const Layout now = read_layout(_xwin.display);
    XUNLOCK();
    return !(now == remembered);
}
