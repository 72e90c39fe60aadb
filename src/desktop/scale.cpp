// The picture's whole-number factors.
#include "desktop/scale.h"

#include <algorithm>

namespace {

// A 4:3 monitor showed the 320 x 200 mode with pixels 1.2 times as tall as
// wide. The ky nearest to 1.2 kx, a half rounded up.
int tall_for(int kx)
{
    return (12 * kx + 5) / 10;
}

// The kx nearest to ky / 1.2, a half rounded up. Of the two whole numbers
// around ky / 1.2 it is also the one whose ky / kx lies nearer to 1.2.
int wide_for(int ky)
{
    return (10 * ky + 6) / 12;
}

} // namespace

Factors picture_factors(int w, int h, Presentation presentation, Aspect aspect, int scale)
{
    if (scale >= 1)
        return {scale, aspect == Aspect::square ? scale : tall_for(scale)};
    // The room: the whole screen, or nine tenths of it across and down.
    const int share = presentation == Presentation::fullscreen ? 10 : 9;
    const int most_x = std::max(1, share * w / (10 * 320));
    const int most_y = std::max(1, share * h / (10 * 200));
    if (aspect == Aspect::square) {
        const int k = std::min(most_x, most_y);
        return {k, k};
    }
    // As tall as fits, and as near the shape as the width allows there;
    // where the width falls short, a step lower.
    for (int ky = most_y; ky > 1; ky--)
        if (wide_for(ky) <= most_x)
            return {wide_for(ky), ky};
    return {1, 1};
}
