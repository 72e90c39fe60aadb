// The X errors: a lost connection ends the run at once, a refused request
// at the frame loop's next top, each with its line.
#include "x11/x_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

std::atomic<bool> display_failed;

// Xlib's own handlers exit through the atexit routines, where Allegro's
// shutdown then waits on its X lock for ever. A lost connection leaves
// nothing to restore: end at once.
static int lost_display(Display *)
{
    fflush(stdout);
    fputs("ripples: lost the connection to the X display\n", stderr);
    _exit(1);
}

static std::atomic<bool> error_claimed;
static char error_line[512];

static bool window_gone(const XErrorEvent *e)
{
    return e->error_code == BadWindow || e->error_code == BadDrawable;
}

// A refused request is written up once and the frame loop ends at its next
// top, so that Allegro leaves the mode, the grab and the colormap as it
// found them. Only local lookups here: no request may be sent from inside
// Xlib's handler. Later errors (Allegro's own shutdown meeting a window
// already gone) change nothing.
static int refused_request(Display *dpy, XErrorEvent *e)
{
    if (error_claimed.exchange(true))
        return 0;
    char what[160] = "";
    XGetErrorText(dpy, e->error_code, what, sizeof what);
    char number[16];
    snprintf(number, sizeof number, "%d", e->request_code);
    char request[96] = "";
    if (e->request_code < 128)
        XGetErrorDatabaseText(dpy, "XRequest", number, number, request, sizeof request);
    else
        snprintf(request, sizeof request, "extension request %d.%d", e->request_code, e->minor_code);
    snprintf(error_line, sizeof error_line, "ripples: %s (X error %s in %s)\n",
             window_gone(e) ? "the window was destroyed by another program"
                            : "the X server refused a request",
             what, request);
    display_failed = true;
    return 0;
}

void catch_lost_display()
{
    XSetIOErrorHandler(lost_display);
    XSetErrorHandler(refused_request);
}

void report_display_failure()
{
    fflush(stdout);
    fputs(error_line, stderr);
}
