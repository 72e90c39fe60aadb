// The scaled picture made by the X server.
//
// Why every block comes out exact (RENDER's nearest filter takes, for
// screen pixel i, the source pixel floor(s(i)), s(i) = ((i + 1/2) u + t) /
// 65536 with the transform's 16.16 step u and offset t):
//  1. 1/k has no 16.16 form but for k a power of two, so u is 65536/k
//     rounded down or up, off by e = u - 65536/k; the error grows along
//     the axis as i e.
//  2. Within block m (screen pixels km to km + k - 1) s rises, so only its
//     first and last pixels can leave it: s(km) >= m and s(km + k - 1) < m + 1.
//  3. Both sides' slack is linear in m, so the first block and the last
//     bound every block's; t = n (65536 - k u) / 2 makes the slack of the
//     first block's left edge and of the last block's right edge equal.
//  4. The set-up takes u and t only with at least an eighth of a screen
//     pixel to spare on every side, far above the server's own rounding
//     (1/65536 of a source pixel in pixman; float on a GPU); else the
//     program widens the picture itself.
#include "x11/render_scale.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/waves.h"

bool server_can_scale(Display *dpy)
{
    const char *forced = getenv("RIPPLES_CPU_SCALING");
    if (forced != nullptr && forced[0] != '\0')
        return false;
    int event = 0, error = 0;
    return XRenderQueryExtension(dpy, &event, &error) != 0;
}

static const int64_t one = 65536; // 1.0 in 16.16

// The least slack of the blocks' edges (step 2.), in 1/(2 * 65536) of a
// source pixel, for step u and offset t.
static int64_t least_slack(int64_t k, int64_t n, int64_t u, int64_t t)
{
    int64_t least = INT64_MAX;
    for (const int64_t m : {int64_t{0}, n - 1}) {
        const int64_t left = (2 * k * m + 1) * u + 2 * t - 2 * one * m;
        const int64_t right = 2 * one * (m + 1) - (2 * k * m + 2 * k - 1) * u - 2 * t;
        least = std::min({least, left, right});
    }
    return least;
}

bool exact_scale_step(int k, int n, ScaleStep *out)
{
    int64_t best = INT64_MIN;
    for (const int64_t u : {one / k, (one + k - 1) / k}) {
        const int64_t twice_t = n * (one - k * u);
        const int64_t t = twice_t >= 0 ? twice_t / 2 : -((1 - twice_t) / 2);
        const int64_t slack = least_slack(k, n, u, t);
        if (slack > best) {
            best = slack;
            *out = {static_cast<int>(u), static_cast<int>(t)};
        }
    }
    // An eighth of a screen pixel is 1/(8k) of a source pixel (step 4.).
    return best * k * 8 >= 2 * one;
}

namespace {

struct Scaling {
    bool on;
    Factors k;
    Pixmap copy; // the page as the server holds it
    GC gc;
    Picture source; // the copy, with the transform
    Picture window; // Allegro's window
    XImage *image;  // the page's pixels as X sees them
};

Scaling scaling;
void (*allegro_redraw)(int, int, int, int);

// Screen pixels x..x + w - 1, y..y + h - 1 of the window from the copy. The
// transform maps the window's pixels, so source and destination are given
// the same place.
void composite(int x, int y, int w, int h)
{
    XRenderComposite(_xwin.display, PictOpSrc, scaling.source, None, scaling.window, x, y, 0, 0, x, y,
                     static_cast<unsigned>(w), static_cast<unsigned>(h));
}

// Allegro's thread calls this, with its X lock held, for each exposure of
// the window: the page last sent is shown there again rather than
// Allegro's own (black) screen bitmap.
void redraw_scaled(int x, int y, int w, int h)
{
    if (scaling.on)
        composite(x, y, w, h);
}

bool page_format_fits(int depth)
{
    return _xwin.visual->c_class == TrueColor && _xwin.matching_formats && _xwin.ximage != nullptr &&
           _xwin.ximage->bits_per_pixel == 8 * ((depth + 7) / 8);
}

void set_transform(ScaleStep across, ScaleStep down)
{
    XTransform t = {};
    t.matrix[0][0] = across.step;
    t.matrix[0][2] = across.offset;
    t.matrix[1][1] = down.step;
    t.matrix[1][2] = down.offset;
    t.matrix[2][2] = static_cast<XFixed>(one);
    XRenderSetPictureTransform(_xwin.display, scaling.source, &t);
    XRenderSetPictureFilter(_xwin.display, scaling.source, FilterNearest, nullptr, 0);
}

} // namespace

bool start_server_scaling(Factors k, int depth)
{
    ScaleStep across{}, down{};
    if (!exact_scale_step(k.kx, scrw, &across) || !exact_scale_step(k.ky, scrh, &down))
        return false;
    XLOCK();
    XRenderPictFormat *format = XRenderFindVisualFormat(_xwin.display, _xwin.visual);
    if (format == nullptr || !page_format_fits(depth)) {
        XUNLOCK();
        return false;
    }
    Display *dpy = _xwin.display;
    const auto window_depth = static_cast<unsigned>(_xwin.window_depth);
    scaling.image = XCreateImage(dpy, _xwin.visual, window_depth, ZPixmap, 0, nullptr, scrw, scrh,
                                 _xwin.ximage->bitmap_pad, 0);
    if (scaling.image == nullptr || scaling.image->bits_per_pixel != _xwin.ximage->bits_per_pixel) {
        if (scaling.image != nullptr)
            XDestroyImage(scaling.image);
        scaling.image = nullptr;
        XUNLOCK();
        return false;
    }
    scaling.copy = XCreatePixmap(dpy, _xwin.window, scrw, scrh, window_depth);
    scaling.gc = XCreateGC(dpy, scaling.copy, 0, nullptr);
    XSetForeground(dpy, scaling.gc, 0);
    XFillRectangle(dpy, scaling.copy, scaling.gc, 0, 0, scrw, scrh); // black until the first page
    scaling.source = XRenderCreatePicture(dpy, scaling.copy, format, 0, nullptr);
    scaling.window = XRenderCreatePicture(dpy, _xwin.window, format, 0, nullptr);
    set_transform(across, down);
    scaling.k = k;
    scaling.on = true;
    allegro_redraw = _xwin_window_redrawer;
    _xwin_window_redrawer = redraw_scaled;
    XUNLOCK();
    return true;
}

void stop_server_scaling()
{
    if (!scaling.on)
        return;
    XLOCK();
    _xwin_window_redrawer = allegro_redraw;
    XRenderFreePicture(_xwin.display, scaling.window);
    XRenderFreePicture(_xwin.display, scaling.source);
    XFreeGC(_xwin.display, scaling.gc);
    XFreePixmap(_xwin.display, scaling.copy);
    scaling.image->data = nullptr; // the page's pixels are Allegro's
    XDestroyImage(scaling.image);
    scaling = {};
    XUNLOCK();
}

// The page is a memory bitmap, its rows one after the other.
static void send_columns(BITMAP *page, int from, int w)
{
    scaling.image->data = reinterpret_cast<char *>(page->line[0]);
    XPutImage(_xwin.display, scaling.copy, scaling.gc, scaling.image, from, 0, from, 0,
              static_cast<unsigned>(w), scrh);
}

void show_scaled_columns(BITMAP *page, int from, int w)
{
    XLOCK();
    send_columns(page, from, w);
    composite(from * scaling.k.kx, 0, w * scaling.k.kx, scrh * scaling.k.ky);
    XFlush(_xwin.display);
    XUNLOCK();
}

// The round trip waits for the page before (long scaled at 4K and below),
// so that at most one page waits in the server and a slow server slows the
// frames rather than the keys; this page is scaled while the program draws
// the next.
void show_scaled_page(BITMAP *page)
{
    XLOCK();
    XSync(_xwin.display, False);
    send_columns(page, 0, scrw);
    composite(0, 0, scrw * scaling.k.kx, scrh * scaling.k.ky);
    XFlush(_xwin.display);
    XUNLOCK();
}
