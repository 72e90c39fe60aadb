// The picture's whole-number factors, from the screen's size, full screen
// or window, the pixel shape and a fixed scale.
#include <gtest/gtest.h>

#include "desktop/scale.h"

TEST(PictureFactors, Table)
{
    const Presentation full = Presentation::fullscreen, win = Presentation::window;
    const Aspect square = Aspect::square, tall = Aspect::four_three;
    const struct {
        int w, h;
        Presentation presentation;
        Aspect aspect;
        int scale, kx, ky;
    } cases[] = {
        // The whole screen: the largest square block that fits both ways.
        {1920, 1080, full, square, 0, 5, 5},
        {3840, 2160, full, square, 0, 10, 10},
        {1920, 1200, full, square, 0, 6, 6},
        {2560, 1600, full, square, 0, 8, 8},
        {1366, 768, full, square, 0, 3, 3},
        {640, 480, full, square, 0, 2, 2},
        {639, 399, full, square, 0, 1, 1},
        {200, 100, full, square, 0, 1, 1}, // smaller than the picture: at least 1
        // A window inside 90 % of the screen's width and height.
        {1920, 1080, win, square, 0, 4, 4},
        {1366, 768, win, square, 0, 3, 3},
        {3840, 2160, win, square, 0, 9, 9},
        {1280, 800, win, square, 0, 3, 3},
        {1024, 768, win, square, 0, 2, 2},
        {640, 480, win, square, 0, 1, 1},
        // 4:3: as tall as fits, kx nearest ky / 1.2.
        {1920, 1200, full, tall, 0, 5, 6},
        {1920, 1080, full, tall, 0, 4, 5},
        {3840, 2160, full, tall, 0, 8, 10},
        {2560, 1600, full, tall, 0, 7, 8},
        {1024, 768, full, tall, 0, 3, 3},
        {640, 480, full, tall, 0, 2, 2},
        {640, 1080, full, tall, 0, 2, 2}, // too narrow for 2 x 5: lower, not out of shape
        {1920, 1080, win, tall, 0, 3, 4},
        // A fixed scale is kx, whatever the screen; ky follows the shape.
        {1920, 1080, full, square, 7, 7, 7},
        {640, 480, win, square, 16, 16, 16},
        {1920, 1080, full, tall, 5, 5, 6},
        {1920, 1080, win, tall, 4, 4, 5},
        {1920, 1080, full, tall, 1, 1, 1},
        {1920, 1080, full, tall, 16, 16, 19},
        // ky nearest 1.2 kx, the fraction .4 rounded down: 2.4, 8.4, 14.4.
        {1920, 1080, full, tall, 2, 2, 2},
        {1920, 1080, win, tall, 7, 7, 8},
        {1920, 1080, full, tall, 12, 12, 14},
    };
    for (const auto &c : cases) {
        const Factors k = picture_factors(c.w, c.h, c.presentation, c.aspect, c.scale);
        EXPECT_EQ(k.kx, c.kx) << c.w << "x" << c.h << " " << int(c.presentation) << " " << int(c.aspect)
                              << " " << c.scale;
        EXPECT_EQ(k.ky, c.ky) << c.w << "x" << c.h << " " << int(c.presentation) << " " << int(c.aspect)
                              << " " << c.scale;
    }
}
