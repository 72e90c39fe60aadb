// How large the 320 x 200 picture is shown: whole factors across and down,
// from the screen's size, full screen or window, and the pixel shape.
#pragma once

enum class Presentation { fullscreen, window };
enum class Aspect { square, four_three }; // square pixels, or those of a 4:3 monitor (1.2 times as tall)

struct Factors {
    int kx; // screen pixels across for each picture pixel
    int ky; // screen pixels down
};

constexpr int largest_scale = 16; // the most --scale takes

// The factors for a screen of w x h: the largest that fit the whole screen
// (full screen) or 90 % of it (window), at least 1 x 1. A scale of 1 or
// more fixes kx instead; ky follows from the aspect.
Factors picture_factors(int w, int h, Presentation presentation, Aspect aspect, int scale);
