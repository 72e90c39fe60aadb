// Allegro's full screen grabs the keyboard, then the pointer, once, and
// fails with "Can not grab keyboard" while another client holds it: an open
// menu, a screen locker, another full-screen program just ending. As other
// full-screen programs do, the grab is tried again for about a second.
// These definitions in the program are found before libX11's, so they take
// Allegro's calls as well.
#include "x11/grabs.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>

#include "x11/replacements.h"

using GrabKeyboard = int (*)(Display *, Window, Bool, int, int, Time);
using GrabPointer = int (*)(Display *, Window, Bool, unsigned, int, int, Window, Cursor, Time);

static const int tries = 20;              // about a second,
static const useconds_t pause_us = 50000; // a pause of 50 ms after each refusal

static std::atomic<const char *> refused{nullptr};

const char *grab_refused()
{
    return refused;
}

void forget_grab_refusal()
{
    refused = nullptr;
}

// Held by another client, or frozen by another client's synchronous grab:
// worth another try. Any other answer is final.
static bool held_elsewhere(int status)
{
    return status == AlreadyGrabbed || status == GrabFrozen;
}

template <typename Grab> static int grab_waiting(const char *what, Grab grab)
{
    int status = grab();
    for (int i = 1; i < tries && held_elsewhere(status); i++) {
        usleep(pause_us);
        status = grab();
    }
    if (status != GrabSuccess)
        refused = what;
    return status;
}

extern "C" int XGrabKeyboard(Display *dpy, Window w, Bool owner_events, int pointer_mode, int keyboard_mode,
                             Time time)
{
    static const GrabKeyboard real = real_function<GrabKeyboard>("XGrabKeyboard");
    return grab_waiting("keyboard",
                        [&] { return real(dpy, w, owner_events, pointer_mode, keyboard_mode, time); });
}

extern "C" int XGrabPointer(Display *dpy, Window w, Bool owner_events, unsigned event_mask, int pointer_mode,
                            int keyboard_mode, Window confine_to, Cursor cursor, Time time)
{
    static const GrabPointer real = real_function<GrabPointer>("XGrabPointer");
    return grab_waiting("pointer", [&] {
        return real(dpy, w, owner_events, event_mask, pointer_mode, keyboard_mode, confine_to, cursor, time);
    });
}
