// The 320 x 200 grey-ramp display, its two pages and the page flip.
#include "display.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "allegro_config.h"
#include "refresh.h"
#include "xserver.h"

BITMAP *page1;
BITMAP *page2;
BITMAP *active_page;
std::atomic<bool> close_requested;
std::atomic<bool> display_failed;

static PALLETE pal;

static timespec refresh_origin; // the refresh grid's first tick

// Entries 0-254 climb through the 64 grey levels, four entries a level;
// entry 255 stays black.
void grey_ramp(RGB *ramp)
{
    for (int i = 0; i < 255; i++) {
        const unsigned char level = static_cast<unsigned char>(i / 4);
        ramp[i].r = level;
        ramp[i].g = level;
        ramp[i].b = level;
    }
}

// Allegro calls this from its own thread; the frame loop reads the flag.
static void on_close_button()
{
    close_requested = true;
}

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

// Under Xwayland the compositor scales a full-screen mode out of shape and
// keeps the keys from it; a plain window is drawn and fed like any other.
// The configuration is read on every X server, so that a driver name
// Allegro does not know is reported wherever it is.
static int chosen_driver(const XServerFacts &facts)
{
    const bool named = config_names_driver(gfx_drivers_known());
    return facts.xwayland && !named ? GFX_XWINDOWS : GFX_AUTODETECT;
}

bool display_setup()
{
    const XServerFacts facts = probe_x_server();
    if (!facts.shared_memory)
        refuse_shared_memory();
    set_color_depth(8);
    if (set_gfx_mode(chosen_driver(facts), 320, 200, 0, 400) != 0)
        return false;
    grey_ramp(pal);
    set_pallete(pal);
    page1 = create_sub_bitmap(screen, 0, 0, SCREEN_W, SCREEN_H);
    page2 = create_sub_bitmap(screen, 0, SCREEN_H, SCREEN_W, SCREEN_H);
    if (page1 == nullptr || page2 == nullptr)
        return false;
    active_page = page1;
    set_close_button_callback(on_close_button);
    clock_gettime(CLOCK_MONOTONIC, &refresh_origin);
    return true;
}

// Show the page just drawn and hand the other one to the next frame.
// On X11 scroll_screen moves the window at once, so the wait for the
// refresh follows it here.
void flip_pages()
{
    if (active_page == page1) {
        scroll_screen(0, 0);
        active_page = page2;
    } else {
        scroll_screen(0, SCREEN_H);
        active_page = page1;
    }
    wait_for_tick(refresh_origin);
}
