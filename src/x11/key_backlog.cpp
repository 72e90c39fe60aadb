// Allegro's background thread reads at most 50 X events a pass, a pass
// every 10 ms: 5,000 events a second. A flood of key events faster than
// that (a held key on a fast auto-repeat, a program typing) held Esc back
// for as long as the backlog took to read: 2.5 s behind 8,000 presses.
//
// 1. At each frame's top the events the server has sent by then are
//    counted (read into Xlib's queue without waiting), and Allegro's
//    input handling is run on this thread as many passes as that count
//    needs. Each pass takes the X lock, as the background thread's do, so
//    the two never read at once, and the events keep their order.
// 2. Events that come while it reads wait for the next frame: the frame
//    loop is never held longer than the backlog it found.
// 3. A press and its release read in one frame leave key[KEY_ESC] at 0,
//    so Allegro's low-level callback, called for every press as it is
//    read, notes Esc.
#include "x11/key_backlog.h"

#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <xalleg.h>

#include <atomic>

static const int events_a_pass = 50; // Allegro's X_MAX_EVENTS

static std::atomic<bool> escape_pressed;

// A press comes as its key's number, a release with 0x80 added.
static void note_key(int scancode)
{
    if (scancode == KEY_ESC)
        escape_pressed = true;
}

void watch_escape()
{
    keyboard_lowlevel_callback = note_key;
}

bool escape_after_backlog()
{
    XLOCK();
    const int queued = _xwin.display != nullptr ? XEventsQueued(_xwin.display, QueuedAfterReading) : 0;
    XUNLOCK();
    for (int read = 0; read < queued && !escape_pressed; read += events_a_pass)
        _xwin_handle_input();
    return escape_pressed;
}
