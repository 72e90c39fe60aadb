// Allegro's background thread runs the X input handling (events, keys, the
// close button, an XSync round trip) once every 10 ms, but between two
// passes it rests only 1 ms at a time, in select(0, NULL, NULL, NULL,
// {0, 1000}): about 1,000 wake-ups a second for 100 of work, a third of the
// program's CPU, and no setting changes it. This program's own select is
// found before libc's, so Allegro's call comes here.
//
// 1. Only the background thread is changed: a function registered with
//    Allegro's background manager runs on that thread alone, and marks it.
// 2. Only its rest is changed: a call that waits on no descriptor, with a
//    timeout shorter than 10 ms. Every other select, on any thread, goes
//    to libc's unchanged.
// 3. The thread counts the time its passes take and runs the input
//    handling on each pass that brings the count past 10 ms, taking 10 ms
//    off it. A pass that rests 10 ms always does, so the handling still
//    comes about every 10 ms, and a key press or the close button is seen
//    as soon as before. Only the end of the run waits longer: allegro_exit
//    waits for the thread's rest to finish, up to 10 ms instead of 1.
//
// Each pass of the input handling also starts with XSync, a round trip to
// the X server, before it reads the events already queued: 100 round trips
// a second for the program and the server alike, nearly always for none.
// The program's XSync takes that call too.
//
// 4. On the background thread, a call that keeps the queue first flushes
//    what is buffered and reads every event the server has sent by now
//    (XEventsQueued with QueuedAfterFlush, which never waits); if that
//    finds none, the round trip is left out. So the pass reads the same
//    events as before, less only those the server had not sent yet when
//    it asked, which the next pass 10 ms later reads. Errors the server
//    sent reach the error handler as they are read, as before.
// 5. Where events are queued, on other threads and with discard, XSync is
//    libX11's, unchanged: the frame loop's flip still waits for the server.
#include "x11/rest.h"

#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include "x11/replacements.h"

static const suseconds_t background_rest = 10000; // microseconds

static thread_local bool on_background_thread;

static void mark_background_thread(int)
{
    on_background_thread = true;
}

void lengthen_background_rests()
{
    if (_unix_bg_man != nullptr)
        _unix_bg_man->register_func(mark_background_thread);
}

using Select = int (*)(int, fd_set *, fd_set *, fd_set *, timeval *);

static bool is_background_rest(int n, const fd_set *r, const fd_set *w, const fd_set *e, const timeval *t)
{
    return on_background_thread && n == 0 && r == nullptr && w == nullptr && e == nullptr && t != nullptr &&
           t->tv_sec == 0 && t->tv_usec < background_rest;
}

extern "C" int select(int n, fd_set *r, fd_set *w, fd_set *e, timeval *t)
{
    static const Select real = real_function<Select>("select");
    if (is_background_rest(n, r, w, e, t))
        t->tv_usec = background_rest;
    return real(n, r, w, e, t);
}

using Sync = int (*)(Display *, Bool);

extern "C" int XSync(Display *dpy, Bool discard)
{
    static const Sync real = real_function<Sync>("XSync");
    if (on_background_thread && !discard && XEventsQueued(dpy, QueuedAfterFlush) == 0)
        return 1; // flushed and read: the pass has what the server sent
    return real(dpy, discard);
}
