// What the X server offers: Xwayland or not, shared memory or not.
#include "x11/xserver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "x11/render_scale.h"
#include "x11/replacements.h"

static std::atomic<bool> shared_memory_refused;

using ShmQuery = Bool (*)(Display *);

static ShmQuery xlib_shm_query()
{
    static const ShmQuery real = real_function_if_any<ShmQuery>("XShmQueryExtension");
    return real;
}

// Allegro decides on shared-memory images by asking XShmQueryExtension,
// and has no setting of its own for it. This definition in the program is
// found before libXext's, so it answers Allegro's question as well.
extern "C" Bool XShmQueryExtension(Display *dpy)
{
    const ShmQuery real = xlib_shm_query();
    return !shared_memory_refused && real != nullptr && real(dpy);
}

void refuse_shared_memory()
{
    shared_memory_refused = true;
}

// The probe's own errors are expected answers, not failures of the run.
static bool probe_error;

static int note_probe_error(Display *, XErrorEvent *)
{
    probe_error = true;
    return 0;
}

// Allegro uses shared memory only on a display it deems local: one named
// ":N" or "unix:N". Any other name goes over the network without it.
static bool allegro_deems_local(const char *name)
{
    return name != nullptr && (name[0] == ':' || strncmp(name, "unix:", 5) == 0);
}

// Xwayland 23.1 on has the XWAYLAND extension; every Xwayland names its
// RandR outputs XWAYLAND0, XWAYLAND1, ...
static bool is_xwayland(Display *dpy)
{
    int opcode, event, error;
    if (XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error))
        return true;
    if (!XRRQueryExtension(dpy, &event, &error))
        return false;
    // The current resources: asking for fresh ones would probe the outputs.
    XRRScreenResources *res = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy));
    if (res == nullptr)
        return false;
    bool named = false;
    for (int i = 0; i < res->noutput && !named; i++) {
        XRROutputInfo *out = XRRGetOutputInfo(dpy, res, res->outputs[i]);
        if (out != nullptr) {
            named = strncmp(out->name, "XWAYLAND", 8) == 0;
            XRRFreeOutputInfo(out);
        }
    }
    XRRFreeScreenResources(res);
    return named;
}

static const int pattern_width = 16;

// A pixel value for column i that fits the depth, different in each column.
static unsigned long pattern_pixel(int i, unsigned depth)
{
    const unsigned long mask = depth >= 32 ? 0xffffffffUL : (1UL << depth) - 1;
    return (0x9e3779b9UL * static_cast<unsigned long>(i + 1) >> 7) & mask;
}

// Send a known row through a shared segment into a pixmap and read it back
// plainly. The server attaches a segment by its id in its own IPC
// namespace: from inside a container that id names nothing (an error) or
// some other process's segment (the wrong pixels). Attached read-only, so
// the server never writes to a segment that is not ours.
static bool shared_images_arrive(Display *dpy, XImage *img, XShmSegmentInfo *info)
{
    const int scr = DefaultScreen(dpy);
    const unsigned depth = static_cast<unsigned>(DefaultDepth(dpy, scr));
    for (int i = 0; i < pattern_width; i++)
        XPutPixel(img, i, 0, pattern_pixel(i, depth));
    info->readOnly = True;
    if (!XShmAttach(dpy, info))
        return false;
    const Window root = RootWindow(dpy, scr);
    const Pixmap pix = XCreatePixmap(dpy, root, pattern_width, 1, depth);
    GC gc = XCreateGC(dpy, pix, 0, nullptr);
    XShmPutImage(dpy, pix, gc, img, 0, 0, 0, 0, pattern_width, 1, False);
    XImage *back = XGetImage(dpy, pix, 0, 0, pattern_width, 1, AllPlanes, ZPixmap);
    bool same = back != nullptr;
    for (int i = 0; same && i < pattern_width; i++)
        same = XGetPixel(back, i, 0) == pattern_pixel(i, depth);
    if (back != nullptr)
        XDestroyImage(back);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, pix);
    XShmDetach(dpy, info);
    XSync(dpy, False);
    return same;
}

static bool shared_memory_works(Display *dpy)
{
    const ShmQuery real = xlib_shm_query();
    if (real == nullptr || !real(dpy))
        return true; // no MIT-SHM: Allegro sends plain images anyway
    probe_error = false;
    const int scr = DefaultScreen(dpy);
    XShmSegmentInfo info = {};
    XImage *img = XShmCreateImage(dpy, DefaultVisual(dpy, scr), static_cast<unsigned>(DefaultDepth(dpy, scr)),
                                  ZPixmap, nullptr, &info, pattern_width, 1);
    if (img == nullptr)
        return false;
    bool works = false;
    info.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(img->height),
               IPC_CREAT | 0600);
    if (info.shmid != -1) {
        void *at = shmat(info.shmid, nullptr, 0);
        if (reinterpret_cast<intptr_t>(at) != -1) { // shmat's failure value is (void *)-1
            info.shmaddr = img->data = static_cast<char *>(at);
            works = shared_images_arrive(dpy, img, &info) && !probe_error;
            shmdt(at);
        }
        shmctl(info.shmid, IPC_RMID, nullptr);
    }
    img->data = nullptr;
    XDestroyImage(img);
    return works;
}

// Allegro's 8-bit screen takes the root window's visual and sets its
// palette there: only PseudoColor and GrayScale visuals take one.
static const char *fixed_8_bit_visual(Display *dpy)
{
    const int scr = DefaultScreen(dpy);
    if (DefaultDepth(dpy, scr) != 8)
        return nullptr;
    switch (DefaultVisual(dpy, scr)->c_class) {
    case TrueColor:
        return "TrueColor";
    case StaticColor:
        return "StaticColor";
    case DirectColor:
        return "DirectColor";
    case StaticGray:
        return "StaticGray";
    default:
        return nullptr;
    }
}

XServerFacts probe_x_server()
{
    XServerFacts facts;
    Display *dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr)
        return facts;
    XErrorHandler run_handler = XSetErrorHandler(note_probe_error);
    facts.xwayland = is_xwayland(dpy);
    facts.fixed_8_bit_visual = fixed_8_bit_visual(dpy);
    facts.render = server_can_scale(dpy);
    if (allegro_deems_local(XDisplayName(nullptr)))
        facts.shared_memory = shared_memory_works(dpy);
    XSync(dpy, False);
    XSetErrorHandler(run_handler);
    XCloseDisplay(dpy);
    return facts;
}
