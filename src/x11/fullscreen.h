// The full screen at the desktop's own resolution: asked of the window
// manager the standard way (EWMH) where one offers it, else Allegro's own
// full-screen window without its switch of the video mode.
#pragma once

bool wm_offers_fullscreen(); // an EWMH window manager that knows _NET_WM_STATE_FULLSCREEN runs

// Allegro's full-screen driver switches the video mode through XF86VidMode;
// while refused, it finds no such extension and keeps the desktop's mode,
// centring its window on a black screen.
void refuse_mode_switch(bool refused);

// Around set_gfx_mode of Allegro's windowed driver: before it, mark the
// window full screen for the window manager to see when it is mapped;
// after it, ask again and wait until the window is held full screen:
// exactly over a monitor, the one the window manager chose, or as large as
// the monitor asked on at least; that monitor into *granted, the picture
// in the middle of the part of the window on it. False when the window
// manager did not make it so in time.
struct Area;
void mark_fullscreen();
bool fullscreen_granted(const Area &monitor, Area *granted);
void unmark_fullscreen(); // back to a plain window, before the next mode is set

// The window taken off the screen (Allegro's text mode), and the window
// manager's hold on it waited for to end (its WM_STATE gone), at most half
// a second: a window manager withdrawing a window drops its _NET_WM_STATE,
// and one told of a new state while the window is shown shows it framed
// first with the old picture in it. Only black is seen in between.
void withdraw_window();

// Keep Allegro's picture window in the middle of the window the window
// manager sizes (the whole screen, or a tile), black around it.
void keep_picture_centred();
// After a mode set: the picture centred in the window as it is now, and
// again for a while, as the window manager may still be sizing the window.
void settle_picture_place();
