#include "windows/foreground.h"

#include "windows/allegro_win.h"
#include <winalleg.h>

// allegro_init makes Allegro's window (hidden until a mode is set) and
// gives it the foreground, so the keys typed next would go to it and not
// to the questions: the console takes it back. Windows lets the process
// that has the foreground give it away.
void console_to_front()
{
    HWND console = GetConsoleWindow();
    if (console != nullptr)
        SetForegroundWindow(console);
}

// Started without a console (a double-click), the console Windows opens is
// a window apart, and the keys would stay with it after the last answer:
// the picture's window asks for the foreground when it opens. (Windows may
// refuse it to a process that did not get the last input, and flash its
// taskbar button instead.)
void picture_to_front()
{
    SetForegroundWindow(win_get_window());
}
