#include "windows/borderless.h"

#include "windows/allegro_win.h"
#include <winalleg.h>

MonitorRect start_monitor()
{
    HMONITOR monitor = MonitorFromWindow(GetConsoleWindow(), MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT &r = info.rcMonitor;
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Allegro sizes its window from the window's style (AdjustWindowRect), and
// Windows keeps a captioned window from growing past the screen.
void drop_borders()
{
    HWND window = win_get_window();
    SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Allegro's windowed DirectX driver copies its page to wherever the
// window's client area is on each update, so the window may be moved under
// it: its first place is the middle of the work area, which leaves out
// the taskbar.
bool cover_monitor(const MonitorRect &m)
{
    HWND window = win_get_window();
    if (!SetWindowPos(window, HWND_TOP, m.x, m.y, m.w, m.h, SWP_SHOWWINDOW | SWP_FRAMECHANGED))
        return false;
    RECT client;
    GetClientRect(window, &client);
    return client.right - client.left == m.w && client.bottom - client.top == m.h;
}
