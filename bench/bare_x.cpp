// The bare-X references: one frame of colour indices, computed once,
// turned through a 256-entry grey look-up into a shared-memory image and
// put on a window every tick of a 70 Hz grid, waiting each time until the
// server has drawn it. With a scale K each picture pixel is a K x K block:
// each row is turned through the look-up once, K times as wide, and copied
// into the K - 1 image rows below it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bare_x.h"
#include "core/refresh.h"

namespace {

constexpr int width = 320;
constexpr int height = 200;

int scale = 1;                // image pixels a picture pixel is wide and tall
uint8_t frame[height][width]; // colour indices, row by row
unsigned long grey[256];      // the pixel value each index shows

// The shades that the grey ramp gives, in the visual's own pixel format.
void fill_greys(const Visual *v)
{
    auto place = [](unsigned long level, unsigned long mask) {
        unsigned long shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            shift++;
        }
        return (level * mask / 255) << shift;
    };
    for (int i = 0; i < 256; i++) {
        const unsigned long level = i == 255 ? 0UL : static_cast<unsigned long>((i / 4) * 255 / 63);
        grey[i] = place(level, v->red_mask) | place(level, v->green_mask) | place(level, v->blue_mask);
    }
}

// Something with the variety of a real frame: rings around two centres.
void fill_frame()
{
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            frame[y][x] = static_cast<uint8_t>(((x - 100) * (x - 100) + (y - 80) * (y - 80)) / 64 +
                                               ((x - 220) * (x - 220) + (y - 130) * (y - 130)) / 97);
}

// One picture row through the look-up into image row iy, each pixel
// repeated across its block, whatever the image's depth.
void convert_row(XImage *image, int y, int iy)
{
    char *row = image->data + iy * image->bytes_per_line;
    if (image->bits_per_pixel == 32) {
        auto *out = reinterpret_cast<uint32_t *>(row);
        for (int x = 0; x < width; x++)
            for (int i = 0; i < scale; i++)
                *out++ = static_cast<uint32_t>(grey[frame[y][x]]);
    } else {
        for (int x = 0; x < width * scale; x++)
            XPutPixel(image, x, iy, grey[frame[y][x / scale]]);
    }
}

// One whole frame into the image: each picture row once, then copied into
// the other rows of its blocks.
void convert(XImage *image)
{
    const size_t bytes = static_cast<size_t>(image->bytes_per_line);
    for (int y = 0; y < height; y++) {
        convert_row(image, y, y * scale);
        const char *first = image->data + static_cast<size_t>(y * scale) * bytes;
        for (int i = 1; i < scale; i++)
            memcpy(image->data + static_cast<size_t>(y * scale + i) * bytes, first, bytes);
    }
}

// Esc pressed or the window closed, among the events so far.
bool asked_to_end(Display *d, Atom close)
{
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == KeyPress && XLookupKeysym(&e.xkey, 0) == XK_Escape)
            return true;
        if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == close)
            return true;
    }
    return false;
}

} // namespace

int bare_x_main(int argc, char **argv, const char *name, bool each_tick)
{
    if (argc > 1)
        scale = atoi(argv[1]);
    if (argc > 2 || scale < 1 || scale > 24) {
        std::fprintf(stderr, "usage: %s [scale, 1 to 24]\n", name);
        return 2;
    }
    const int image_width = width * scale;
    const int image_height = height * scale;
    Display *d = XOpenDisplay(nullptr);
    if (d == nullptr || !XShmQueryExtension(d)) {
        std::fprintf(stderr, "%s: needs an X display with MIT-SHM\n", name);
        return 1;
    }
    const int s = DefaultScreen(d);
    Visual *v = DefaultVisual(d, s);
    fill_greys(v);
    fill_frame();

    XShmSegmentInfo shm = {};
    XImage *image = XShmCreateImage(d, v, static_cast<unsigned>(DefaultDepth(d, s)), ZPixmap, nullptr, &shm,
                                    static_cast<unsigned>(image_width), static_cast<unsigned>(image_height));
    shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image_height),
               IPC_CREAT | 0600);
    // The program's own shmat (src/x11/shm.cpp, built in) marks the
    // segment for removal as it attaches it: it goes once both sides let
    // go, however the run ends.
    shm.shmaddr = image->data = static_cast<char *>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    XShmAttach(d, &shm);
    XSync(d, False);

    const Window w = XCreateSimpleWindow(d, RootWindow(d, s), 0, 0, static_cast<unsigned>(image_width),
                                         static_cast<unsigned>(image_height), 0, 0, 0);
    Atom close = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, w, &close, 1);
    XStoreName(d, w, name);
    XSelectInput(d, w, KeyPressMask | StructureNotifyMask);
    XMapWindow(d, w);
    // Keys come to the window however the pointer lies, as to a game's.
    XEvent e;
    do
        XWindowEvent(d, w, StructureNotifyMask, &e);
    while (e.type != MapNotify);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    const GC gc = XCreateGC(d, w, 0, nullptr);

    timespec origin;
    clock_gettime(CLOCK_MONOTONIC, &origin);
    convert(image);
    while (!asked_to_end(d, close)) {
        if (each_tick)
            convert(image);
        XShmPutImage(d, w, gc, image, 0, 0, 0, 0, static_cast<unsigned>(image_width),
                     static_cast<unsigned>(image_height), False);
        XSync(d, False);
        wait_for_tick(origin);
    }
    XShmDetach(d, &shm);
    shmdt(shm.shmaddr);
    XCloseDisplay(d);
    return 0;
}
