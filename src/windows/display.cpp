#include "windows/display.h"

#include <cstdio>
#include <ctime>

#include "core/waves.h"
#include "desktop/options.h"
#include "desktop/scaled.h"
#include "desktop/staging.h"
#include "windows/allegro_win.h"
#include "windows/borderless.h"
#include "windows/foreground.h"
#include "windows/tick.h"

std::atomic<bool> close_requested;

static Options asked;                  // from the command line
static Presentation showing;           // full screen or window, as now on the screen
static BITMAP *shown_page[2];          // the two video pages, each as large as the screen
static BITMAP *picture[2];             // where the picture goes in each: the middle, black around
static int drawn;                      // the index of active_page in picture[]
static timespec refresh_origin;        // the refresh grid's first tick
static Factors picture_scale = {1, 1}; // the factors the pages are drawn at

static void on_close_button()
{
    close_requested = true;
}

void choose_display(const Options &options)
{
    asked = options;
}

static void drop_pages()
{
    for (int i = 0; i < 2; i++) {
        destroy_bitmap(picture[i]);
        destroy_bitmap(shown_page[i]);
        picture[i] = shown_page[i] = nullptr;
    }
    active_page = nullptr;
}

// No Windows driver of Allegro takes a virtual screen taller than the
// screen, so the pages are two video bitmaps shown in turn with
// show_video_bitmap, which flips the whole page at once. Both start black,
// so that only the picture's place is ever drawn; the first is on screen.
static bool make_pages()
{
    const int w = scrw * picture_scale.kx, h = scrh * picture_scale.ky;
    for (int i = 0; i < 2; i++) {
        shown_page[i] = create_video_bitmap(SCREEN_W, SCREEN_H);
        if (shown_page[i] == nullptr)
            return false;
        clear_bitmap(shown_page[i]);
        picture[i] = create_sub_bitmap(shown_page[i], (SCREEN_W - w) / 2, (SCREEN_H - h) / 2, w, h);
        if (picture[i] == nullptr)
            return false;
    }
    if (show_video_bitmap(shown_page[0]) != 0)
        return false;
    if (!first_frame_bitmap_ready(true, picture_scale, bitmap_color_depth(screen)))
        return false;
    drawn = 0;
    active_page = picture[0];
    set_close_button_callback(on_close_button);
    return true;
}

// The picture at whole factors at the desktop's own resolution and colour
// depth, without a change of video mode, through Allegro's windowed DirectX
// driver: full screen, a borderless window as large as the monitor; a
// window, the picture's size. (Allegro's full-screen DirectX driver would
// do, but under Wine its every fill of the page on screen costs a whole
// present: the first frame, drawn in view block by block, took 6 s.) Also
// --scale 1 draws through the scaled path, at factors 1 x 1: there is no
// 320 x 200 mode to switch to.
static bool set_mode(Presentation presentation)
{
    const MonitorRect m = start_monitor();
    const int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : 32);
    picture_scale = picture_factors(m.w, m.h, presentation, asked.aspect, asked.scale);
    const bool full = presentation == Presentation::fullscreen;
    const int w = full ? m.w : scrw * picture_scale.kx;
    const int h = full ? m.h : scrh * picture_scale.ky;
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    if (full)
        drop_borders();
    if (set_gfx_mode(GFX_DIRECTX_WIN, w, h, 0, 0) != 0)
        return false;
    if (full && !cover_monitor(m)) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, "the window could not cover the monitor");
        return false;
    }
    showing = presentation;
    picture_to_front();
    RGB ramp[256];
    grey_ramp(ramp);
    make_greys(ramp, bitmap_color_depth(screen));
    if (bitmap_color_depth(screen) == 8)
        set_palette(ramp);
    return make_pages();
}

bool display_setup()
{
    bool set = set_mode(asked.presentation);
    if (!set && asked.presentation == Presentation::fullscreen && !asked.presentation_chosen) {
        fflush(stdout);
        fprintf(stderr, "ripples: the full screen could not be set (%s); showing a window instead\n",
                allegro_error);
        drop_pages();
        set = set_mode(Presentation::window);
    }
    if (!set) {
        drop_pages();
        return false;
    }
    if (!start_ticks()) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, "no timer for the refresh");
        return false;
    }
    clock_gettime(CLOCK_MONOTONIC, &refresh_origin);
    return true;
}

// The other presentation at the same scale rule; the pages are made anew
// and the next frame goes into the one out of view, so it is shown whole.
bool switch_presentation()
{
    const Presentation other =
        showing == Presentation::fullscreen ? Presentation::window : Presentation::fullscreen;
    drop_pages();
    if (!set_mode(other))
        return false;
    drawn = 1;
    active_page = picture[1];
    return true;
}

// The monitor's changes are not followed: the picture keeps its place.
bool follow_screen_change()
{
    return true;
}

// Always the scaled path, at the desktop's depth: --scale 1 too, at 1 x 1.
Drawing drawing()
{
    return {true, picture_scale, nullptr};
}

// Show the page just drawn and hand the other one to the next frame, then
// wait for the grid's next tick.
void flip_pages()
{
    show_video_bitmap(shown_page[drawn]);
    drawn = 1 - drawn;
    active_page = picture[drawn];
    wait_for_tick_on(refresh_origin);
}
