// Reaching the X display, with a deadline.
//
// An X server that takes the connection and never answers its set-up
// would keep XOpenDisplay waiting for ever, inside allegro_init or the
// program's own probe. This definition in the program is found before
// libX11's, so it takes Allegro's call as well.
#include <X11/Xauth.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "desktop/printable.h"
#include "x11/replacements.h"
#include "x11/signals.h"

using OpenDisplay = Display *(*)(const char *);

static const int answer_seconds = 10;

// Waits beside the connection; past the deadline it ends the run itself,
// since the connecting thread cannot be woken. Nothing is on the screen
// yet: there is nothing to give back.
static void watch_connection(const char *name, std::mutex *m, std::condition_variable *done, bool *answered)
{
    std::unique_lock<std::mutex> lock(*m);
    if (done->wait_for(lock, std::chrono::seconds(answer_seconds), [answered] { return *answered; }))
        return;
    fflush(stdout);
    fprintf(stderr, "ripples: the X display %s does not answer\n", XDisplayName(name));
    _exit(1);
}

static const char *file_kind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    return S_ISBLK(mode) ? "a block device" : nullptr;
}

// Xlib reads the authority file (XAUTHORITY, else ~/.Xauthority) before it
// asks the server anything: a FIFO kept its open waiting for a writer, and
// a device such as /dev/zero gave records without end, a core spinning,
// until the deadline blamed the display. Such a file is said at once.
static void check_authority_file()
{
    const char *file = XauFileName();
    struct stat st = {};
    if (file == nullptr || stat(file, &st) != 0 || file_kind(st.st_mode) == nullptr)
        return;
    fflush(stdout);
    fprintf(stderr, "ripples: the X authority file %s is %s, not a file Xlib can read\n",
            printable(file).c_str(), file_kind(st.st_mode));
    _exit(1);
}

// While it waits, Allegro's signal handler would find its X lock held and
// abort the program; the dialogue's handling ends it by the signal, with
// the usual notice, and is put back as it was once the display answers,
// the signals held again if they were (Allegro's set-up holds them).
extern "C" Display *XOpenDisplay(const char *name)
{
    static const OpenDisplay real = real_function<OpenDisplay>("XOpenDisplay");
    check_authority_file();
    const EndingActions before = ending_actions();
    catch_dialogue_signals();
    release_ending_signals();
    std::mutex m;
    std::condition_variable done;
    bool answered = false;
    std::thread watcher;
    try {
        watcher = std::thread(watch_connection, name, &m, &done, &answered);
    } catch (const std::system_error &e) {
        // Out of memory or of threads (a limit on the address space): no
        // exception may pass through Allegro's C code, which called here.
        fflush(stdout);
        fprintf(stderr, "ripples: cannot start a thread: %s\n", e.what());
        _exit(1);
    }
    Display *dpy = real(name);
    {
        const std::lock_guard<std::mutex> lock(m);
        answered = true;
    }
    done.notify_one();
    watcher.join();
    restore_ending_actions(before);
    return dpy;
}
