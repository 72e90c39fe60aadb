// Memory bitmaps a frame, or a column of it, is put together in before one
// blit takes it into a page. On X11 each of Allegro's drawing calls into
// the screen ends with one update of the X image for what it drew (its
// conversion, and the put on the window where that is in view): one blit is
// one update for its whole rectangle, where a pixel or a row at a time is
// one update each.
#pragma once

struct BITMAP;

enum class Staging { frame, column };

// The memory bitmap kept for that use, of the given depth and size: made
// anew only when they change. Its line[] may be written directly. Null if
// Allegro could not make it.
BITMAP *staging_bitmap(Staging use, int depth, int w, int h);
