// The scaled frame on a memory bitmap of the screen's depth: every picture
// pixel a block of kx x ky pixels of its grey, row by row through the row
// writes into a page out of view, and into the page on screen in one blit
// a column, column by column from the left, each column whole as it lands.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/picture.h"
#include "core/render.h"
#include "core/waves.h"
#include "desktop/scaled.h"
#include "x11/display.h"

namespace {

struct Blit {
    int x, y, w, h;
    bool whole; // what it covered held the frame's blocks
};
std::vector<Blit> blits;

const GFX_VTABLE *memory_vtable;
const int *wanted; // each picture pixel's colour index, column by column
Factors blit_scale;

void record_blit(BITMAP *src, BITMAP *dst, int sx, int sy, int dx, int dy, int w, int h)
{
    memory_vtable->blit_from_memory(src, dst, sx, sy, dx, dy, w, h);
    bool whole = true;
    for (int y = dy; y < dy + h; y++)
        for (int px = dx; px < dx + w; px++)
            whole = whole &&
                    getpixel(dst, px, y) == grey_of(wanted[(px / blit_scale.kx) * scrh + y / blit_scale.ky]);
    blits.push_back({dx, dy, w, h, whole});
}

class ScaledFrame : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0); // memory bitmaps only
        set_color_depth(GetParam());
        RGB ramp[256];
        std::memset(ramp, 0, sizeof ramp);
        grey_ramp(ramp);
        make_greys(ramp, GetParam());
        std::memset(x, 0, sizeof x);
        nolines = 2;
        xpos[0] = 160;
        ypos[0] = 100;
        setline(0, 200, 5, 0.0f, 2); // loud: the sums wrap the colour index
        xpos[1] = 30;
        ypos[1] = 170;
        setline(1, 60, 7, 0.0f, -3);
        x[0] = 1234;
        prepare_render();
        static int plain[scrw * scrh];
        render_plain(plain);
        for (int i = 0; i < scrw * scrh; i++)
            want[i] = colour_index(plain[i]);
    }

    void TearDown() override
    {
        allegro_exit();
    }

    // Every pixel of the page: its picture pixel's grey.
    void expect_blocks(BITMAP *page, Factors k)
    {
        for (int y = 0; y < page->h; y++)
            for (int px = 0; px < page->w; px++)
                ASSERT_EQ(getpixel(page, px, y), grey_of(want[(px / k.kx) * scrh + y / k.ky]))
                    << "screen pixel " << px << "," << y;
    }

    int want[scrw * scrh];
};

const Factors shapes[] = {{1, 1}, {2, 2}, {5, 5}, {4, 5}, {3, 7}};

TEST_P(ScaledFrame, EveryBlockOneGreyThroughTheRowWrites)
{
    for (const Factors k : shapes) {
        SCOPED_TRACE(testing::Message() << k.kx << "x" << k.ky);
        BITMAP *page = create_bitmap(scrw * k.kx, scrh * k.ky);
        ASSERT_NE(page, nullptr);
        clear_to_color(page, makecol(255, 0, 255));
        draw_scaled_frame(page, k);
        expect_blocks(page, k);
        destroy_bitmap(page);
    }
}

// An 8K screen's factors, past the largest --scale: the scaled row is as
// wide as the page.
TEST_P(ScaledFrame, FactorsOfAnEightKScreen)
{
    for (const Factors k : {Factors{21, 21}, Factors{17, 20}}) {
        SCOPED_TRACE(testing::Message() << k.kx << "x" << k.ky);
        BITMAP *page = create_bitmap(scrw * k.kx, scrh * k.ky);
        ASSERT_NE(page, nullptr);
        draw_scaled_frame(page, k);
        expect_blocks(page, k);
        destroy_bitmap(page);
    }
}

TEST_P(ScaledFrame, InViewOneBlitAColumnFromTheLeft)
{
    const Factors k = {4, 5};
    BITMAP *page = create_bitmap(scrw * k.kx, scrh * k.ky);
    ASSERT_NE(page, nullptr);
    clear_to_color(page, makecol(255, 0, 255));
    GFX_VTABLE vtable = *page->vtable;
    memory_vtable = page->vtable;
    vtable.blit_from_memory = vtable.blit_to_memory = vtable.blit_to_self = record_blit;
    page->vtable = &vtable;
    wanted = want;
    blit_scale = k;
    blits.clear();
    draw_scaled_frame_in_view(page, k);
    page->vtable = const_cast<GFX_VTABLE *>(memory_vtable);
    ASSERT_EQ(blits.size(), size_t(scrw)) << "one blit a column";
    for (int rx = 0; rx < scrw; rx++) {
        const Blit &b = blits[size_t(rx)];
        EXPECT_EQ(b.x, rx * k.kx) << rx;
        EXPECT_EQ(b.y, 0) << rx;
        EXPECT_EQ(b.w, k.kx) << rx;
        EXPECT_EQ(b.h, scrh * k.ky) << rx;
        EXPECT_TRUE(b.whole) << "column " << rx << " was not the frame's as it landed";
    }
    expect_blocks(page, k);
    destroy_bitmap(page);
}

// Grey on the desktops people have: 16, 24 and 32 bits a pixel, and 15.
INSTANTIATE_TEST_SUITE_P(Depths, ScaledFrame, ::testing::Values(15, 16, 24, 32));

TEST(Greys, TheRampWidenedAsAllegroDoesAndTheLastEntryBlack)
{
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    set_color_depth(32);
    RGB ramp[256];
    std::memset(ramp, 0, sizeof ramp);
    grey_ramp(ramp);
    make_greys(ramp, 32);
    const struct {
        int entry, grey;
    } cases[] = {{0, 0}, {4, 4}, {64, 65}, {128, 130}, {252, 255}, {254, 255}, {255, 0}, {256, 0}, {-1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(grey_of(c.entry), makecol32(c.grey, c.grey, c.grey)) << c.entry;
    allegro_exit();
}

} // namespace
