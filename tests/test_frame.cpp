// How a frame reaches its page, on a memory bitmap whose drawing hooks
// record every call: the first frame pixel by pixel, column by column from
// the left; every later frame row by row through Allegro's row writes, each
// row whole before the next is asked for, as the X11 driver needs (it puts
// a row on the X image when the next one is asked for, and the last at
// bmp_unwrite_line).
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame.h"
#include "picture.h"
#include "render.h"
#include "waves.h"

namespace {

struct Wave {
    float amp, num, speed, cx, cy;
};

struct Call {
    enum { putpixel, write_line, unwrite } what;
    int x, y, colour;
};

// The page the frame is drawn into, and what was done to it.
struct Recorder {
    BITMAP *page = nullptr;
    GFX_VTABLE vtable{};
    const GFX_VTABLE *memory_vtable = nullptr;
    std::vector<Call> calls;
    std::vector<uint8_t> want; // each pixel's colour by the plain path, column by column
    int open_row = -1;         // the row asked for last, until the next is asked for
    int rows_incomplete = 0;   // rows that differed from want when Allegro was told they were done
};

Recorder *rec;

void check_open_row()
{
    if (rec->open_row < 0)
        return;
    for (int rx = 0; rx < scrw; rx++)
        if (rec->page->line[rec->open_row][rx] != rec->want[size_t(rx * scrh + rec->open_row)]) {
            rec->rows_incomplete++;
            return;
        }
}

// The memory bitmap's own putpixel goes through the row hooks too; those
// calls are part of the putpixel, not of the frame.
bool in_putpixel;

void record_putpixel(BITMAP *bmp, int x, int y, int colour)
{
    rec->calls.push_back({Call::putpixel, x, y, colour});
    in_putpixel = true;
    rec->memory_vtable->putpixel(bmp, x, y, colour);
    in_putpixel = false;
}

uintptr_t record_write_line(BITMAP *bmp, int y)
{
    if (in_putpixel)
        return reinterpret_cast<uintptr_t>(bmp->line[y]);
    check_open_row();
    rec->open_row = y;
    rec->calls.push_back({Call::write_line, 0, y, 0});
    return reinterpret_cast<uintptr_t>(bmp->line[y]);
}

void record_unwrite(BITMAP *)
{
    if (in_putpixel)
        return;
    check_open_row();
    rec->open_row = -1;
    rec->calls.push_back({Call::unwrite, 0, 0, 0});
}

class FrameDrawing : public ::testing::Test {
protected:
    Recorder r;

    void SetUp() override
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0); // memory bitmaps only
        set_color_depth(8);
        r.page = create_bitmap(scrw, scrh);
        ASSERT_NE(r.page, nullptr);
        clear(r.page);
        r.memory_vtable = r.page->vtable;
        r.vtable = *r.page->vtable;
        r.vtable.putpixel = record_putpixel;
        r.vtable.unwrite_bank = reinterpret_cast<void *>(record_unwrite);
        r.page->vtable = &r.vtable;
        r.page->write_bank = reinterpret_cast<void *>(record_write_line);
        rec = &r;
    }

    void TearDown() override
    {
        r.page->vtable = const_cast<GFX_VTABLE *>(r.memory_vtable);
        destroy_bitmap(r.page);
        allegro_exit();
        rec = nullptr;
    }

    // The waves entered and built, at the given phase offsets.
    void enter(const std::vector<Wave> &waves, const std::vector<int> &offsets = {})
    {
        std::memset(x, 0, sizeof x);
        nolines = int(waves.size());
        for (int i = 0; i < nolines; i++) {
            const Wave &w = waves[size_t(i)];
            xpos[i] = w.cx;
            ypos[i] = w.cy;
            setline(i, w.amp, w.num, 0.0f, w.speed);
        }
        for (size_t i = 0; i < offsets.size(); i++)
            x[i] = offsets[i];
        prepare_render();
        want_the_plain_frame();
    }

    // The colours the plain path gives at the current phase offsets.
    void want_the_plain_frame()
    {
        static int plain[scrw * scrh];
        render_plain(plain);
        r.want.resize(scrw * scrh);
        for (int i = 0; i < scrw * scrh; i++)
            r.want[size_t(i)] = static_cast<uint8_t>(colour_index(plain[i]));
    }

    void expect_page_is_the_frame()
    {
        for (int rx = 0; rx < scrw; rx++)
            for (int ry = 0; ry < scrh; ry++)
                ASSERT_EQ(r.page->line[ry][rx], r.want[size_t(rx * scrh + ry)])
                    << "column " << rx << " row " << ry;
    }
};

const std::vector<Wave> fifteen_loud = [] {
    std::vector<Wave> v;
    for (int i = 0; i < 15; i++)
        v.push_back({200, float(1 + i), float(i % 2 ? -2 : 3), float(20 * i), float(13 * i)});
    return v;
}();

const struct {
    const char *name;
    std::vector<Wave> waves;
    std::vector<int> offsets;
} frame_cases[] = {
    {"example", {{50, 5, 2, 160, 100}}, {}},
    {"sums_wrap_the_colour", fifteen_loud, {4320, 17, 4000}},
    {"no_waves", {}, {}},
};

TEST_F(FrameDrawing, FirstFrameBuildsUpColumnByColumnFromTheLeft)
{
    for (const auto &c : frame_cases) {
        SCOPED_TRACE(c.name);
        enter(c.waves, c.offsets);
        r.calls.clear();
        draw_frame_in_view(r.page);
        ASSERT_EQ(r.calls.size(), size_t(scrw * scrh));
        for (int i = 0; i < scrw * scrh; i++) {
            const Call &call = r.calls[size_t(i)];
            ASSERT_EQ(call.what, Call::putpixel) << i;
            ASSERT_EQ(call.x, i / scrh) << i;
            ASSERT_EQ(call.y, i % scrh) << i;
            ASSERT_EQ(call.colour & 0xff, r.want[size_t(i)]) << "column " << call.x << " row " << call.y;
        }
        expect_page_is_the_frame();
    }
}

TEST_F(FrameDrawing, LaterFramesGoRowByRowThroughTheRowWrites)
{
    for (const auto &c : frame_cases) {
        SCOPED_TRACE(c.name);
        enter(c.waves, c.offsets);
        clear(r.page);
        r.calls.clear();
        r.rows_incomplete = 0;
        draw_frame(r.page);
        ASSERT_EQ(r.calls.size(), size_t(scrh + 1)) << "one write_line a row, then one unwrite, no putpixel";
        for (int ry = 0; ry < scrh; ry++) {
            EXPECT_EQ(r.calls[size_t(ry)].what, Call::write_line) << ry;
            EXPECT_EQ(r.calls[size_t(ry)].y, ry);
        }
        EXPECT_EQ(r.calls.back().what, Call::unwrite);
        EXPECT_EQ(r.rows_incomplete, 0) << "a row was not whole when the next was asked for";
        expect_page_is_the_frame();
    }
}

// A later frame goes on the page as the frame before it left it, uncleared:
// the row writes alone leave nothing of what was there. Over the frame
// before, then over all black and all 255, so that no pixel left out could
// hold its wanted colour by chance in all three.
TEST_F(FrameDrawing, LaterFrameLeavesNothingOfWhatWasOnThePage)
{
    enter(fifteen_loud);
    draw_frame_in_view(r.page);
    advance_phases();
    want_the_plain_frame();
    draw_frame(r.page);
    expect_page_is_the_frame();
    for (const int colour : {0, 255}) {
        SCOPED_TRACE(colour);
        clear_to_color(r.page, colour);
        draw_frame(r.page);
        expect_page_is_the_frame();
    }
}

} // namespace
