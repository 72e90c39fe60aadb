// The 320 x 200 grey-ramp display, its two pages and the page flip.
#include "display.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

BITMAP *page1;
BITMAP *page2;
BITMAP *active_page;
std::atomic<bool> close_requested;

static PALLETE pal;

// The refresh the flips keep to: the 320 x 200 VGA timing, about 70 a second.
static const long refresh_ns = 1000000000L / 70;
static timespec refresh_origin;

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

// Xlib's own handler exits through the atexit routines, where Allegro's
// shutdown then waits on its X lock for ever: end at once instead.
static int lost_display(Display *)
{
    fflush(stdout);
    fputs("ripples: lost the connection to the X display\n", stderr);
    _exit(1);
}

void catch_lost_display()
{
    XSetIOErrorHandler(lost_display);
}

bool display_setup()
{
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT, 320, 200, 0, 400) != 0)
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

static long long ns_since_origin(const timespec &t)
{
    return (t.tv_sec - refresh_origin.tv_sec) * 1000000000LL + (t.tv_nsec - refresh_origin.tv_nsec);
}

// Sleep until the next refresh tick after now. The ticks lie on a fixed
// grid, so the rate does not drift and a late frame does not make the next
// one early: it is shown at the tick after it is finished, like a retrace.
static void wait_for_refresh()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long tick = ns_since_origin(now) / refresh_ns + 1;
    const long long due = tick * refresh_ns;
    timespec until = refresh_origin;
    until.tv_sec += static_cast<time_t>(due / 1000000000LL);
    until.tv_nsec += static_cast<long>(due % 1000000000LL);
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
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
    wait_for_refresh();
}
