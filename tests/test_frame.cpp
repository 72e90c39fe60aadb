// How a frame reaches its page, on a memory bitmap whose drawing hooks
// record every call: the first frame in one blit a column, column by
// column from the left, each column whole as it lands; every later frame row by row through Allegro's row
// writes, each row whole before the next is asked for, as the X11 driver needs (it puts a row on the X image
// when the next one is asked for, and the last at bmp_unwrite_line). And the frame loop's choice between the
// two, on a pair of such pages flipped by a driver that only records the flips.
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
#include "desktop/frame.h"
#include "x11/display.h"
#include "x11/front_end.h"

namespace {

struct Wave {
    float amp, num, speed, cx, cy;
};

struct Call {
    enum { putpixel, write_line, unwrite, blit, flip } what;
    int x, y, colour;   // a blit's place on the page, and its width in colour
    int h;              // a blit's height
    const BITMAP *page; // the page drawn into, or the page shown by a flip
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
    int blits_wrong = 0;       // blits after which what they covered was not the frame
};

Recorder *rec;       // the page, and every call made on either page
Recorder *rec_other; // the frame loop's second page, when there is one

Recorder *recorder_of(const BITMAP *bmp)
{
    return rec_other != nullptr && bmp == rec_other->page ? rec_other : rec;
}

void check_open_row(Recorder *r)
{
    if (r->open_row < 0)
        return;
    for (int rx = 0; rx < scrw; rx++)
        if (r->page->line[r->open_row][rx] != r->want[size_t(rx * scrh + r->open_row)]) {
            r->rows_incomplete++;
            return;
        }
}

// The memory bitmap's own putpixel, clear and blit go through the row hooks
// too; those calls are part of the primitive, not of the frame.
bool in_primitive;

void record_putpixel(BITMAP *bmp, int x, int y, int colour)
{
    rec->calls.push_back({Call::putpixel, x, y, colour, 0, bmp});
    in_primitive = true;
    rec->memory_vtable->putpixel(bmp, x, y, colour);
    in_primitive = false;
}

void hide_clear(BITMAP *bmp, int colour)
{
    in_primitive = true;
    rec->memory_vtable->clear_to_color(bmp, colour);
    in_primitive = false;
}

uintptr_t record_write_line(BITMAP *bmp, int y)
{
    if (in_primitive)
        return reinterpret_cast<uintptr_t>(bmp->line[y]);
    Recorder *r = recorder_of(bmp);
    check_open_row(r);
    r->open_row = y;
    rec->calls.push_back({Call::write_line, 0, y, 0, 0, bmp});
    return reinterpret_cast<uintptr_t>(bmp->line[y]);
}

void record_unwrite(BITMAP *bmp)
{
    if (in_primitive)
        return;
    Recorder *r = recorder_of(bmp);
    check_open_row(r);
    r->open_row = -1;
    rec->calls.push_back({Call::unwrite, 0, 0, 0, 0, bmp});
}

// A blit into the page, whichever of Allegro's blit entries it takes; then
// whether the rectangle it covered holds the frame.
void record_blit(BITMAP *src, BITMAP *dst, int sx, int sy, int dx, int dy, int w, int h)
{
    Recorder *r = recorder_of(dst);
    rec->calls.push_back({Call::blit, dx, dy, w, h, dst});
    in_primitive = true;
    r->memory_vtable->blit_from_memory(src, dst, sx, sy, dx, dy, w, h);
    in_primitive = false;
    for (int rx = dx; rx < dx + w; rx++)
        for (int ry = dy; ry < dy + h; ry++)
            if (dst->line[ry][rx] != r->want[size_t(rx * scrh + ry)]) {
                r->blits_wrong++;
                return;
            }
}

// The flips, as the screen's scrolls: each shows the page drawn last.
struct Flips {
    GFX_DRIVER driver{};
    BITMAP *virtual_screen = nullptr;        // two pages high, for the scroll's bounds
    int left = 0;                            // flips until Esc is held
    std::vector<std::vector<uint8_t>> wants; // each frame's colours, column by column
    std::vector<std::vector<uint8_t>> shown; // each page as it was flipped to
};

Flips *flips;

int record_scroll(int x, int y)
{
    rec->calls.push_back({Call::flip, x, y, 0, 0, active_page});
    std::vector<uint8_t> page(scrw * scrh);
    for (int rx = 0; rx < scrw; rx++)
        for (int ry = 0; ry < scrh; ry++)
            page[size_t(rx * scrh + ry)] = active_page->line[ry][rx];
    flips->shown.push_back(page);
    if (flips->shown.size() < flips->wants.size())
        rec->want = rec_other->want = flips->wants[flips->shown.size()];
    if (--flips->left <= 0)
        key[KEY_ESC] = 1;
    if (flips->left < -5) // Esc missed: end by the close button, so that the test fails rather than hangs
        close_requested = true;
    return 0;
}

// A memory bitmap whose putpixel and row writes are recorded.
BITMAP *recording_page(Recorder &r)
{
    BITMAP *page = create_bitmap(scrw, scrh);
    if (page == nullptr)
        return nullptr;
    clear(page);
    r.memory_vtable = page->vtable;
    r.vtable = *page->vtable;
    r.vtable.putpixel = record_putpixel;
    r.vtable.clear_to_color = hide_clear;
    r.vtable.unwrite_bank = reinterpret_cast<void *>(record_unwrite);
    r.vtable.blit_from_memory = record_blit;
    r.vtable.blit_to_memory = record_blit;
    r.vtable.blit_to_self = record_blit;
    page->vtable = &r.vtable;
    page->write_bank = reinterpret_cast<void *>(record_write_line);
    return page;
}

class FrameDrawing : public ::testing::Test {
protected:
    Recorder r;
    Recorder other; // the second page, when the loop flips between two
    Flips f;

    void SetUp() override
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0); // memory bitmaps only
        set_color_depth(8);
        r.page = recording_page(r);
        ASSERT_NE(r.page, nullptr);
        rec = &r;
    }

    void TearDown() override
    {
        if (other.page != nullptr) {
            gfx_driver = nullptr;
            screen = nullptr;
            destroy_bitmap(f.virtual_screen);
            other.page->vtable = const_cast<GFX_VTABLE *>(other.memory_vtable);
            destroy_bitmap(other.page);
            page1 = page2 = active_page = nullptr;
            key[KEY_ESC] = 0;
            close_requested = false;
            flips = nullptr;
            rec_other = nullptr;
        }
        r.page->vtable = const_cast<GFX_VTABLE *>(r.memory_vtable);
        destroy_bitmap(r.page);
        allegro_exit();
        rec = nullptr;
    }

    // The recording page as page1, on screen at the start, a second one as
    // page2, and a driver whose scroll records the flip; Esc once the
    // frames wanted are all shown.
    void flip_between_two_pages()
    {
        other.page = recording_page(other);
        ASSERT_NE(other.page, nullptr);
        rec_other = &other;
        f.virtual_screen = create_bitmap(scrw, 2 * scrh);
        ASSERT_NE(f.virtual_screen, nullptr);
        f.driver.w = scrw;
        f.driver.h = scrh;
        f.driver.scroll = record_scroll;
        f.left = int(f.wants.size());
        flips = &f;
        gfx_driver = &f.driver;
        screen = f.virtual_screen;
        page1 = r.page;
        page2 = other.page;
        active_page = page1;
        r.want = other.want = f.wants[0];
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

    // Two waves paused at frame 300, flipped between two pages up to Esc
    // through the X11 front end as `change` leaves it: each of the `shown`
    // flips shows that frame whole.
    void paused_frame_at_every_flip(int shown, void (*change)(FrontEnd &))
    {
        enter({{50, 5, 2, 160, 100}, {40, 7, -3, 30, 170}}, {300, 7});
        for (int frame = 0; frame < shown; frame++)
            f.wants.push_back(r.want);
        flip_between_two_pages();
        FrontEnd front_end = x11_front_end();
        change(front_end);
        p = 0;
        frame_loop(front_end);
        ASSERT_EQ(f.shown.size(), f.wants.size()) << "the loop did not end after Esc";
        for (size_t frame = 0; frame < f.shown.size(); frame++)
            EXPECT_TRUE(f.shown[frame] == f.wants[frame]) << "flip " << frame << " showed another picture";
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

// Each blit one column, from the left, and whole as it lands.
void expect_columns_from_the_left(const std::vector<Call> &calls)
{
    ASSERT_EQ(calls.size(), size_t(scrw)) << "one blit a column";
    for (int rx = 0; rx < scrw; rx++) {
        const Call &call = calls[size_t(rx)];
        ASSERT_EQ(call.what, Call::blit) << rx;
        EXPECT_EQ(call.x, rx);
        EXPECT_EQ(call.y, 0);
        EXPECT_EQ(call.colour, 1) << "its width";
        EXPECT_EQ(call.h, scrh);
    }
}

TEST_F(FrameDrawing, FirstFrameBuildsUpColumnByColumnFromTheLeft)
{
    for (const auto &c : frame_cases) {
        SCOPED_TRACE(c.name);
        enter(c.waves, c.offsets);
        clear_to_color(r.page, 7);
        r.calls.clear();
        r.blits_wrong = 0;
        draw_frame_in_view(r.page);
        expect_columns_from_the_left(r.calls);
        EXPECT_EQ(r.blits_wrong, 0) << "a column was not the frame's as it landed";
        expect_page_is_the_frame();
    }
}

// The calls from one flip to the next, without the flip.
std::vector<Call> frame_calls(const std::vector<Call> &calls, int frame)
{
    std::vector<Call> out;
    int flip = 0;
    for (const Call &c : calls) {
        if (c.what == Call::flip)
            flip++;
        else if (flip == frame)
            out.push_back(c);
    }
    return out;
}

// The loop as the program runs it, animating: the first frame column by
// column into page1 while it is on screen, every later frame row by row
// into the page out of view, and each page shown once it is whole.
TEST_F(FrameDrawing, LoopDrawsTheFirstFrameInViewAndLaterOnesByRows)
{
    enter({{50, 5, 2, 160, 100}, {40, 7, -3, 30, 170}}, {});
    for (int frame = 0; frame < 3; frame++) {
        advance_phases(); // P is on: every frame moves on before it is drawn
        want_the_plain_frame();
        f.wants.push_back(r.want);
    }
    std::memset(x, 0, sizeof x);
    flip_between_two_pages();
    p = 1;
    frame_loop(x11_front_end());
    p = 0;

    ASSERT_EQ(f.shown.size(), f.wants.size()) << "the loop did not end after Esc";
    const BITMAP *drawn_into[] = {page1, page2, page1};
    for (int frame = 0; frame < 3; frame++) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(f.shown[size_t(frame)] == f.wants[size_t(frame)])
            << "the page flipped to is not the frame";
        const std::vector<Call> calls = frame_calls(r.calls, frame);
        for (const Call &c : calls)
            ASSERT_EQ(c.page, drawn_into[frame]) << "drawn into the page on screen";
        if (frame == 0) {
            expect_columns_from_the_left(calls);
        } else {
            ASSERT_EQ(calls.size(), size_t(scrh + 1))
                << "one write_line a row, then one unwrite, no putpixel";
            for (int ry = 0; ry < scrh; ry++) {
                EXPECT_EQ(calls[size_t(ry)].what, Call::write_line) << ry;
                EXPECT_EQ(calls[size_t(ry)].y, ry);
            }
            EXPECT_EQ(calls.back().what, Call::unwrite);
        }
    }
    EXPECT_EQ(r.rows_incomplete + other.rows_incomplete, 0)
        << "a row was not whole when the next was asked for";
    EXPECT_EQ(r.blits_wrong + other.blits_wrong, 0) << "a column was not the frame's as it landed";
}

// A stop seen once, after the first frame is shown.
bool stopped_after_the_first_frame()
{
    static const Flips *seen_by = nullptr; // once for each test's flips
    if (seen_by == flips || flips->shown.size() != 1)
        return false;
    seen_by = flips;
    return true;
}

// Paused, stopped and taken up again: the screen is new, and the frame it
// stopped at is shown on it again, then the loop goes on as before.
TEST_F(FrameDrawing, AStopShowsTheFrameItStoppedAtAgain)
{
    paused_frame_at_every_flip(
        3, [](FrontEnd &front_end) { front_end.stopped = stopped_after_the_first_frame; });
}

// A new resolution or monitors seen once, after two frames are shown: the
// pages are made anew, black, and the next frame goes into the one out of
// view, as X11's refit leaves them.
bool refitted_after_two_frames()
{
    static const Flips *seen_by = nullptr; // once for each test's flips
    if (seen_by == flips || flips->shown.size() != 2)
        return true;
    seen_by = flips;
    clear(page1);
    clear(page2);
    active_page = page2;
    return true;
}

// Paused across a refit: the frame after it is drawn into the page the
// refit handed over, after the refit, and shown whole at its flip.
TEST_F(FrameDrawing, ARefitShowsTheFrameWholeOnTheNewPages)
{
    paused_frame_at_every_flip(
        4, [](FrontEnd &front_end) { front_end.follow_screen_change = refitted_after_two_frames; });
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
