// The program's own definitions of library functions, and how each finds
// the library's real one.
//
// A function defined in the executable is found before the shared
// libraries' definition of the same name, by Allegro's calls as well as
// the program's own: that is how the program changes what Allegro does
// where Allegro has no setting for it. Each calls the real function.
//
//   function                    file                why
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
// Beside them, the program's own X requests where Allegro has no call for
// the work: what the server offers (xserver.cpp), the monitors
// (monitors.cpp), the full screen, its place and centring (fullscreen.cpp,
// placement.cpp, display.cpp), the screen's changes (screen_change.cpp),
// and the upload and scaling of a finished page by RENDER
// (render_scale.cpp, which also takes Allegro's window redraw hook,
// _xwin_window_redrawer, while the server scales).
#pragma once

#include <dlfcn.h>

// The definition of `name` that this program's own one hides: the next one
// the dynamic linker finds. Null if there is none.
template <typename Function> Function real_function(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
