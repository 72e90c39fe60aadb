// The program's own definitions of library functions, its hooks into
// Allegro's X11 driver, and how each definition finds the library's real one.
//
// A function defined in the executable is found before the shared
// libraries' definition of the same name, by Allegro's calls as well as
// the program's own: that is how the program changes what Allegro does
// where Allegro has no setting for it. Each calls the real function. Every
// file holding one is built into the program itself (CMakeLists.txt), and
// tests/test_replacements.py checks this table against the symbols the
// program's objects define that the libraries define too.
//
//   defined                     file                why
//   XOpenDisplay                connect.cpp         a deadline on a server that never answers
//   XShmQueryExtension          xserver.cpp         no shared memory where the server cannot read it
//   XF86VidModeQueryExtension   fullscreen.cpp      no mode switch for the picture scaled to the desktop
//   XGrabKeyboard, XGrabPointer grabs.cpp           a second's wait while another client holds them
//   XSetWMNormalHints           placement.cpp       the window's place; a full screen's window stretchable
//   XCheckTypedEvent            wm_wait.cpp         a bound on the wait for the window manager's map
//   select                      rest.cpp            longer rests for Allegro's background thread
//   XSync                       rest.cpp            no round trip on its passes while no event is queued
//   shmget                      shm.cpp             segments open to their owner alone
//   shmat                       shm.cpp             segments marked for removal as soon as attached
//   file_size_ex (liballeg's)   allegro_config.cpp  no configuration file read for ever
//
// The hooks, set at run time, where Allegro's X11 driver has no setting:
//
//   hooked                 file               why
//   _xwin_input_handler    fullscreen.cpp     the picture kept centred in its window, on Allegro's thread
//   _xwin_window_redrawer  render_scale.cpp   the window redrawn from the scaled page while the server scales
//   XESetWireToEvent       screen_change.cpp  RandR's screen change copied before Allegro drops the event
//   XSetErrorHandler,      x_errors.cpp       a lost display or a refused request said in one line, not
//   XSetIOErrorHandler                        by Xlib's exit, whose shutdown would wait on Allegro's lock
//
// (xserver.cpp, fullscreen.cpp and focus.cpp swap in an error handler of
// their own for one probe each, and put the run's back.)
//
// A real function that cannot be found ends the run with one line and
// status 1, before anything else is done with it; only the two extension
// queries (XShmQueryExtension, XF86VidModeQueryExtension) answer "not
// there" instead, as the server would without the extension.
//
// Beside them, the program's own X requests where Allegro has no call for
// the work: what the server offers (xserver.cpp), the monitors
// (monitors.cpp), the full screen, its place and centring (fullscreen.cpp,
// placement.cpp, display.cpp), the screen's changes (screen_change.cpp),
// and the upload and scaling of a finished page by RENDER
// (render_scale.cpp).
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// The definition of `name` that this program's own one hides: the next one
// the dynamic linker finds. Null if there is none.
template <typename Function> Function real_function_if_any(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The same where the program cannot go on without it: the run ends there,
// with its line (and no exit handlers, which might call it again).
template <typename Function> Function real_function(const char *name)
{
    const Function real = real_function_if_any<Function>(name);
    if (real == nullptr) {
        std::fprintf(stderr, "ripples: the library's %s is not found\n", name);
        std::_Exit(1);
    }
    return real;
}
