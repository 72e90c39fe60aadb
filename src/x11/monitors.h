// The monitors of the X screen, and the one the picture goes on.
#pragma once

#include <vector>

struct Area {
    int x, y; // the top-left corner, on the root window
    int w, h;
};

bool operator==(const Area &a, const Area &b);

// A monitor as the server lists it: of no size, at times, as an output
// being switched; one of them may be the primary.
struct ListedMonitor {
    Area area;
    bool primary;
};

// Of the listed monitors, those of a size: the one holding the point
// (x, y), where a point is given (`point`: {x, y}, or null) and one holds
// it, else the primary, else the first; the whole screen
// (screen_w x screen_h) where none has a size.
Area monitor_for(const std::vector<ListedMonitor> &listed, int screen_w, int screen_h, const int *point);

// The one of them holding the middle of `was`, into *found; false where
// none does.
bool monitor_holding_middle(const std::vector<ListedMonitor> &listed, Area was, Area *found);

// The monitor the picture goes on: the one holding the pointer, else the
// primary, else the first; the whole screen where none is known. From
// RandR 1.5's monitors, else Xinerama's screens. Takes Allegro's X lock.
Area choose_monitor();

// After a change of the monitors: the one holding the middle of `was`, else
// a new choice as above.
Area monitor_at(Area was);

// The listed monitor that is exactly this area, into *found; false where
// none is. Takes Allegro's X lock.
bool listed_monitor(Area area, Area *found);

// Where Allegro's managed window is on the root window while it is shown
// (a user may have moved it to another monitor); of no size otherwise.
Area shown_window();

// The part of the window manager's work area (_NET_WORKAREA) on the
// monitor, or the monitor where there is none or it misses the monitor.
Area work_area_on(Area monitor);

// Whether the screen's size or its monitors differ from those when
// remember_layout was last called. Takes Allegro's X lock.
void remember_layout();
bool layout_differs();
