// Where the next window Allegro maps is to appear.
#include "x11/placement.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "x11/replacements.h"

namespace {

bool placed;
bool placed_window; // the last place asked was a plain window's
bool stretchable;
bool bare;
int place_x, place_y;

using SetHints = void (*)(Display *, Window, XSizeHints *);

// The Motif hints every usual window manager reads: decorations (flag 2)
// none. Removed, the window manager's own choice.
void mark_bare(Display *dpy, Window w)
{
    const Atom motif = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    if (!bare) {
        XDeleteProperty(dpy, w, motif);
        return;
    }
    const long hints[5] = {2, 0, 0, 0, 0};
    XChangeProperty(dpy, w, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(hints),
                    5);
}

} // namespace

void place_next_window(int x, int y, bool full_screen, bool no_frame)
{
    XLOCK();
    placed = true;
    placed_window = !full_screen;
    stretchable = full_screen;
    bare = no_frame;
    place_x = x;
    place_y = y;
    XUNLOCK();
}

// Allegro sets the managed window's hints just before it maps it (a window
// still shown would be seen moving with its old picture). This definition
// in the program is found before libX11's, so it takes Allegro's call as
// well: the window moved there, and the same hints with the place (as a
// user's, which window managers do not overrule) added, once.
extern "C" void XSetWMNormalHints(Display *dpy, Window w, XSizeHints *hints)
{
    static const SetHints real = real_function<SetHints>("XSetWMNormalHints");
    if (!placed || hints == nullptr || w != _xwin.wm_window) {
        real(dpy, w, hints);
        return;
    }
    placed = false;
    XMoveWindow(dpy, w, place_x, place_y);
    mark_bare(dpy, w);
    XSizeHints with_place = *hints;
    with_place.flags |= USPosition | PPosition;
    if (stretchable)
        with_place.flags &= ~(PMinSize | PMaxSize);
    with_place.x = place_x;
    with_place.y = place_y;
    real(dpy, w, &with_place);
}

namespace {

// The window manager's frame around the window, left and top (EWMH), or
// none.
void frame_extents(Display *dpy, int *left, int *top)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, rest = 0;
    unsigned char *data = nullptr;
    *left = *top = 0;
    if (XGetWindowProperty(dpy, _xwin.wm_window, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &n, &rest, &data) == Success &&
        type == XA_CARDINAL && format == 32 && n == 4) {
        *left = static_cast<int>(reinterpret_cast<long *>(data)[0]);
        *top = static_cast<int>(reinterpret_cast<long *>(data)[2]);
    }
    if (data != nullptr)
        XFree(data);
}

const int slack = 64; // a frame's own offsets, which window managers count differently

} // namespace

void keep_window_placed()
{
    XLOCK();
    Display *dpy = _xwin.display;
    Window child = None;
    int x = 0, y = 0, left = 0, top = 0;
    if (placed_window &&
        XTranslateCoordinates(dpy, _xwin.wm_window, XDefaultRootWindow(dpy), 0, 0, &x, &y, &child)) {
        frame_extents(dpy, &left, &top);
        if (std::abs(x - left - place_x) > slack || std::abs(y - top - place_y) > slack)
            XMoveWindow(dpy, _xwin.wm_window, place_x, place_y);
    }
    XUNLOCK();
}
