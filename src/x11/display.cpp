// The 320 x 200 grey-ramp display, its two pages and the page flip.
#include "x11/display.h"

#include <allegro.h>
#include <X11/Xlib.h>

#include <xalleg.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/refresh.h"
#include "core/waves.h"
#include "desktop/options.h"
#include "desktop/scaled.h"
#include "desktop/staging.h"
#include "x11/allegro_config.h"
#include "x11/focus.h"
#include "x11/fullscreen.h"
#include "x11/grabs.h"
#include "x11/monitors.h"
#include "x11/placement.h"
#include "x11/render_scale.h"
#include "x11/screen_change.h"
#include "x11/wm_presence.h"
#include "x11/wm_wait.h"
#include "x11/x_errors.h"
#include "x11/xserver.h"

BITMAP *page1;
BITMAP *page2;
std::atomic<bool> close_requested;

static PALLETE pal;
static Options asked;        // from the command line
static XServerFacts server;  // what the X server offers, asked once
static Presentation showing; // full screen or window, as now on the screen
static bool driver_named;    // Allegro's configuration names the driver
static bool wm_fullscreen;   // the window manager was asked to hold the window full screen
static Area monitor;         // the monitor the scaled picture is on
static bool monitor_chosen;  // once, when the picture first opens
static bool by_server;       // the mode just set is for pages the X server scales

static timespec refresh_origin; // the refresh grid's first tick

// How the pages are drawn (the frame loop asks for it after every mode set).
static bool scaled_picture;            // drawn at the desktop's depth, at the factors below
static Factors picture_scale = {1, 1}; // the factors in force
static void (*show_page_columns)(BITMAP *page, int x, int w); // set where the X server scales the pages

// Allegro calls this from its own thread; the frame loop reads the flag.
static void on_close_button()
{
    close_requested = true;
}

int display_connection()
{
    return _xwin.display != nullptr ? ConnectionNumber(_xwin.display) : -1;
}

void report_mode_failure(const char *what)
{
    fflush(stdout);
    if (window_not_shown())
        say_window_not_shown(nullptr);
    else if (grab_refused() != nullptr)
        fprintf(stderr,
                "ripples: another program holds the %s, which the full screen needs; --window does not\n",
                grab_refused());
    else
        fprintf(stderr, "ripples: %s: %s\n", what, allegro_error);
}

// Under Xwayland the compositor scales a full-screen mode out of shape and
// keeps the keys from it; a plain window is drawn and fed like any other.
static int chosen_driver(const XServerFacts &facts)
{
    return facts.xwayland && !driver_named ? GFX_XWINDOWS : GFX_AUTODETECT;
}

void choose_display(const Options &options)
{
    asked = options;
}

// Today's display: Allegro's own 320 x 200 mode at depth 8, its full screen
// switching the video mode to the nearest it finds.
static bool set_own_mode(Presentation presentation, bool chosen)
{
    // Allegro maps its 8-bit palette onto a 15-bit visual with the wrong
    // masks: the greys come out blue and yellow.
    if (desktop_color_depth() == 15) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE,
                 "Allegro's 320x200 mode shows no greys on a 15-bit display; any other --scale does");
        return false;
    }
    int driver = chosen_driver(server);
    if (chosen && !driver_named)
        driver = presentation == Presentation::window ? GFX_XWINDOWS : GFX_XWINDOWS_FULLSCREEN;
    refuse_mode_switch(false);
    set_color_depth(8);
    forget_grab_refusal();
    if (set_mode_in_time(driver, 320, 200, 0, 400) != 0)
        return false;
    // Allegro's detection goes on to a window when the full screen cannot
    // grab the keyboard: not the full screen asked for.
    if (grab_refused() != nullptr) {
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        return false;
    }
    showing = is_windowed_mode() ? Presentation::window : Presentation::fullscreen;
    take_focus_unmanaged();
    return true;
}

// Where no whole-number blocks come nearer 4:3 than square ones, the
// square ones are shown, and said so once.
static void say_if_square(Factors k)
{
    static bool said;
    if (asked.aspect != Aspect::four_three || k.kx != k.ky || said)
        return;
    said = true;
    fflush(stdout);
    fputs("ripples: no whole-number blocks here come nearer 4:3 than square ones; showing square pixels\n",
          stderr);
}

// The factors fit the monitor (full screen) or its work area (window); the
// window is placed in the middle of the same (a window larger than it, of a
// --scale too large, shows the picture's middle there); a full-screen
// window at the monitor's corner, for the window manager to hold it full
// screen there.
static int set_scaled_size(int driver, Presentation presentation)
{
    const Area room = presentation == Presentation::window ? work_area_on(monitor) : monitor;
    picture_scale = picture_factors(room.w, room.h, presentation, asked.aspect, asked.scale);
    say_if_square(picture_scale);
    const int w = scrw * picture_scale.kx, h = scrh * picture_scale.ky;
    ScaleStep step;
    by_server = server.render && get_color_depth() > 8 && exact_scale_step(picture_scale.kx, scrw, &step) &&
                exact_scale_step(picture_scale.ky, scrh, &step);
    if (presentation == Presentation::window)
        place_next_window(room.x + (room.w - w) / 2, room.y + (room.h - h) / 2, false,
                          w >= room.w || h >= room.h);
    else
        place_next_window(monitor.x, monitor.y, true, false);
    // The server's scaling needs no second page on the screen.
    return set_mode_in_time(driver, w, h, 0, by_server ? h : 2 * h);
}

// Allegro's own full-screen window covers the whole X screen, black, with
// the picture in its middle: moved to the middle of the monitor.
static void centre_on_monitor()
{
    XLOCK();
    if (_xwin.fs_window != None)
        XMoveWindow(_xwin.display, _xwin.window, monitor.x + (monitor.w - _xwin.window_width) / 2,
                    monitor.y + (monitor.h - _xwin.window_height) / 2);
    XUNLOCK();
}

static void say_window_instead(const char *why)
{
    fflush(stdout);
    fprintf(stderr, "ripples: %s; showing a window instead\n", why);
}

static bool other_factors_on(const Area &granted)
{
    const Factors there =
        picture_factors(granted.w, granted.h, Presentation::fullscreen, asked.aspect, asked.scale);
    return there.kx != picture_scale.kx || there.ky != picture_scale.ky;
}

// The full screen was granted on a monitor whose factors differ from those
// its mode was set at.
static bool granted_elsewhere;

// A compositor may hold the full screen on another monitor than the one
// asked (sway: on its focused output, while Xwayland's pointer is on
// another): the picture goes there.
static void follow_grant(const Area &granted)
{
    if (wm_fullscreen && !(granted == monitor)) {
        monitor = granted;
        granted_elsewhere = other_factors_on(granted);
    }
}

// Before a scaled mode: the monitor it goes on, the desktop's depth, and
// no switch of the video mode; false with no X display.
static bool ready_for_scaled_mode()
{
    int w = 0, h = 0;
    if (get_desktop_resolution(&w, &h) != 0) { // no X display: nothing to ask about monitors
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, "the desktop's resolution is unknown");
        return false;
    }
    watch_screen_changes();
    remember_window_manager();
    // A window the window manager holds full screen may span every
    // monitor (mutter, kwin): the one it was asked on stays.
    const Area window = wm_fullscreen ? Area{0, 0, 0, 0} : shown_window();
    monitor = !monitor_chosen ? choose_monitor() : monitor_at(window.w > 0 ? window : monitor);
    monitor_chosen = true;
    const int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : 32);
    refuse_mode_switch(true);
    forget_grab_refusal();
    keep_picture_centred();
    return true;
}

// The scaled mode just set, as it shows: its presentation, its window kept
// in place, the picture centred, the layout noted, the keys taken.
static void note_scaled_mode_shown()
{
    showing = wm_fullscreen || !is_windowed_mode() ? Presentation::fullscreen : Presentation::window;
    if (showing == Presentation::window)
        keep_window_placed();
    centre_on_monitor();
    settle_picture_place();
    remember_layout();
    take_focus_unmanaged();
}

// The picture scaled at the desktop's resolution and colour depth, never
// switching the video mode: the full screen asked of the window manager
// where one offers it, else Allegro's full-screen window, which covers the
// screen and takes the keyboard; a compositor's X server without such a
// window manager shows only a window. A configuration naming a driver
// chooses the driver itself.
static bool set_scaled_mode_once(Presentation presentation)
{
    if (!ready_for_scaled_mode())
        return false;
    int driver = driver_named ? GFX_AUTODETECT : GFX_XWINDOWS;
    bool ask_wm = false;
    if (!driver_named && presentation == Presentation::fullscreen) {
        ask_wm = wm_offers_fullscreen();
        if (!ask_wm && server.xwayland) {
            say_window_instead("no window manager here offers a full screen");
            presentation = Presentation::window;
        } else if (!ask_wm) {
            driver = GFX_XWINDOWS_FULLSCREEN;
        }
    }
    if ((wm_fullscreen || ask_wm) && screen != nullptr)
        withdraw_window();
    if (wm_fullscreen && !ask_wm)
        unmark_fullscreen();
    wm_fullscreen = false;
    if (ask_wm)
        mark_fullscreen();
    if (set_scaled_size(driver, presentation) != 0) {
        if (!ask_wm || !window_not_shown())
            return false;
        // Allegro's own full screen needs no window manager.
        say_window_not_shown("showing the full screen without it");
        unmark_fullscreen();
        ask_wm = false;
        driver = GFX_XWINDOWS_FULLSCREEN;
        if (set_scaled_size(driver, presentation) != 0)
            return false;
    }
    // A configured driver that makes a window gets a window's size.
    if (driver_named && presentation == Presentation::fullscreen && is_windowed_mode()) {
        presentation = Presentation::window;
        if (set_scaled_size(driver, presentation) != 0)
            return false;
    }
    wm_fullscreen = ask_wm;
    Area granted = monitor;
    if (ask_wm && !fullscreen_granted(monitor, &granted)) {
        say_window_instead("the window manager gave no full screen");
        unmark_fullscreen();
        wm_fullscreen = false;
        presentation = Presentation::window;
        if (set_scaled_size(GFX_XWINDOWS, presentation) != 0)
            return false;
    }
    follow_grant(granted);
    note_scaled_mode_shown();
    return true;
}

// The scaled picture's mode, with the server's scaling started where it
// scales; where it cannot show the pages after all (this desktop's pixels
// are not theirs), the mode is set again for the program's own widening.
static bool set_scaled_mode(Presentation presentation)
{
    granted_elsewhere = false;
    bool set = set_scaled_mode_once(presentation);
    // A full screen granted on a monitor of other factors: the mode set once
    // more for them, and the compositor puts the new window where it put
    // the first; whatever it grants then is kept.
    if (set && granted_elsewhere)
        set = set_scaled_mode_once(showing);
    if (!set)
        return false;
    if (!by_server || start_server_scaling(picture_scale, bitmap_color_depth(screen)))
        return true;
    server.render = false;
    return set_scaled_mode_once(showing);
}

// The grey ramp, and the two pages over the mode just set.
static bool make_pages()
{
    grey_ramp(pal);
    if (scaled_picture)
        make_greys(pal, bitmap_color_depth(screen));
    if (!scaled_picture || bitmap_color_depth(screen) == 8)
        set_pallete(pal);
    if (by_server) { // two 320 x 200 pages at the screen's depth, for the server to scale
        page1 = create_bitmap_ex(bitmap_color_depth(screen), scrw, scrh);
        page2 = create_bitmap_ex(bitmap_color_depth(screen), scrw, scrh);
        show_page_columns = show_scaled_columns;
    } else {
        page1 = create_sub_bitmap(screen, 0, 0, SCREEN_W, SCREEN_H);
        page2 = create_sub_bitmap(screen, 0, SCREEN_H, SCREEN_W, SCREEN_H);
    }
    if (page1 == nullptr || page2 == nullptr)
        return false;
    if (!first_frame_bitmap_ready(scaled_picture, drawn_scale(drawing()), bitmap_color_depth(screen))) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, "no memory for the frame's bitmaps");
        return false;
    }
    active_page = page1;
    return true;
}

bool display_setup()
{
    server = probe_x_server();
    if (!server.shared_memory)
        refuse_shared_memory();
    // Read on every X server, so that a driver name Allegro does not know
    // is reported wherever it is, and once, so that it is reported once.
    driver_named = config_names_driver(gfx_drivers_known());
    // The full screen, wherever today's default is the full screen: not
    // under a compositor, whose X server gives a plain window by default.
    Presentation presentation = asked.presentation;
    if (!asked.presentation_chosen && server.xwayland)
        presentation = Presentation::window;
    // Allegro's 8-bit palette on such a visual: a handful of tinted colours.
    if (server.fixed_8_bit_visual != nullptr) {
        uszprintf(
            allegro_error, ALLEGRO_ERROR_SIZE,
            "Allegro's palette shows no greys on an 8-bit %s display (it needs PseudoColor or GrayScale)",
            server.fixed_8_bit_visual);
        return false;
    }
    scaled_picture = asked.scale != 1;
    set_close_button_callback(on_close_button); // also while the mode set waits on the window manager
    const bool set = scaled_picture ? set_scaled_mode(presentation)
                                    : set_own_mode(presentation, asked.presentation_chosen);
    if (!set || !make_pages()) {
        scaled_picture = false; // nothing is drawn
        return false;
    }
    clock_gettime(CLOCK_MONOTONIC, &refresh_origin);
    return true;
}

// The pages are sub-bitmaps of the screen, which the next mode replaces,
// or the server's to scale into a window the next mode replaces.
static void drop_pages()
{
    stop_server_scaling();
    show_page_columns = nullptr;
    destroy_bitmap(page1);
    destroy_bitmap(page2);
    page1 = page2 = active_page = nullptr;
}

// Back in text mode Allegro has let go of the mode, the keyboard and the
// pointer.
void give_back_display()
{
    drop_pages();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
}

// The other presentation at the same scale rule; the pages are made anew
// and the next frame goes into the one out of view, so it is shown whole.
bool switch_presentation()
{
    const Presentation other =
        showing == Presentation::fullscreen ? Presentation::window : Presentation::fullscreen;
    drop_pages();
    const bool set = scaled_picture ? set_scaled_mode(other) : set_own_mode(other, true);
    if (!set || !make_pages())
        return false;
    active_page = page2;
    return true;
}

// The same presentation fitted again to the monitor it is on, or to
// another where that one is gone; the next frame is shown whole, as after
// a switch.
bool follow_screen_change()
{
    if (!scaled_picture || !screen_changed())
        return true;
    drop_pages();
    if (!set_scaled_mode(showing) || !make_pages())
        return false;
    active_page = page2;
    return true;
}

// The presentation on screen before a stop gave it back, set again.
bool retake_display()
{
    const bool set = scaled_picture ? set_scaled_mode(showing) : set_own_mode(showing, true);
    return set && make_pages();
}

Drawing drawing()
{
    return {scaled_picture, picture_scale, show_page_columns};
}

// Show the page just drawn and hand the other one to the next frame.
// On X11 scroll_screen moves the window at once, and show_scaled_page
// sends the page at once, so the wait for the refresh follows it here.
void flip_pages()
{
    if (show_page_columns != nullptr) {
        show_scaled_page(active_page);
        active_page = active_page == page1 ? page2 : page1;
    } else if (active_page == page1) {
        scroll_screen(0, 0);
        active_page = page2;
    } else {
        scroll_screen(0, SCREEN_H);
        active_page = page1;
    }
    wait_for_tick(refresh_origin);
}
