// The column bitmap kept between frames: the same one while the depth and
// size asked for stay, made anew when any of them changes (a mode set
// anew after a stop or a switch may change only the height).
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "desktop/staging.h"

namespace {

struct Asked {
    int depth, w, h;
};

// Each row changes one thing from the row before, the last back to the first.
const Asked asked[] = {{8, 1, 200},  {8, 1, 200},   {8, 1, 400},   {8, 2, 400},
                       {32, 2, 400}, {32, 2, 1000}, {16, 2, 1000}, {8, 1, 200}};

TEST(ColumnBitmap, OfTheDepthAndSizeAskedForKeptWhileTheyStay)
{
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0); // memory bitmaps only
    const BITMAP *before = nullptr;
    Asked last = {0, 0, 0};
    for (const Asked &a : asked) {
        SCOPED_TRACE(testing::Message() << "depth " << a.depth << ", " << a.w << "x" << a.h);
        BITMAP *column = column_bitmap(a.depth, a.w, a.h);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(bitmap_color_depth(column), a.depth);
        EXPECT_EQ(column->w, a.w);
        ASSERT_EQ(column->h, a.h);
        if (a.depth == last.depth && a.w == last.w && a.h == last.h) {
            EXPECT_EQ(column, before) << "made anew for the same depth and size";
        }
        column->line[a.h - 1][0] = 1; // its last row is there to write
        before = column;
        last = a;
    }
    allegro_exit();
}

} // namespace
