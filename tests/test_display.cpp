// The display's set-up without a screen: the ramp, the configuration's
// driver, and a failed mode.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "desktop/scaled.h"
#include "x11/allegro_config.h"
#include "x11/display.h"

TEST(GreyRamp, FourEntriesALevelAndTheLastOneBlack)
{
    RGB pal[256];
    std::memset(pal, 0, sizeof pal);
    grey_ramp(pal);
    const struct {
        int entry, level;
    } cases[] = {{0, 0}, {3, 0}, {4, 1}, {128, 32}, {251, 62}, {252, 63}, {254, 63}, {255, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(pal[c.entry].r, c.level) << c.entry;
        EXPECT_EQ(pal[c.entry].g, c.level) << c.entry;
        EXPECT_EQ(pal[c.entry].b, c.level) << c.entry;
        EXPECT_EQ(pal[c.entry].filler, 0) << c.entry;
    }
}

// Without a graphics driver the set-up reports failure and makes no pages,
// so nothing is ever drawn into or flipped.
TEST(Display, FailedModeMakesNoPages)
{
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    EXPECT_FALSE(display_setup());
    EXPECT_EQ(page1, nullptr);
    EXPECT_EQ(page2, nullptr);
    EXPECT_EQ(active_page, nullptr);
    EXPECT_STRNE(allegro_error, "");
    allegro_exit();
}

// Any gfx_card entry with a driver Allegro has, in any of the spellings
// Allegro looks up, names the driver; empty values, other sections and
// names Allegro does not know do not.
TEST(Display, ConfigurationNamesTheDriver)
{
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    GFX_DRIVER driver = {};
    const _DRIVER_INFO x11[] = {
        {GFX_XWINDOWS_FULLSCREEN, &driver, TRUE}, {GFX_XWINDOWS, &driver, TRUE}, {0, nullptr, 0}};
    const struct {
        const char *config;
        bool named;
    } cases[] = {
        {"", false},
        {"[graphics]\n", false},
        {"[graphics]\ngfx_card =\n", false},
        {"[system]\ngfx_card = XWFS\n", false},
        {"[graphics]\ngfx_card = XWIN\n", true},
        {"[graphics]\ngfx_cardw = XWIN\n", true},
        {"[graphics]\ngfx_card_320x200x8 = XWFS\n", true},
        {"[graphics]\ngfx_card_8bpp = XWFS\n", true},
        {"[graphics]\ngfx_card1 = XWFS\n", true},
        {"[graphics]\nvsync = 1\ngfx_card = XWFS\n", true},
        {"[graphics]\ngfx_card = 0\n", false},
        {"[graphics]\ngfx_card = XWNI\n", false},
        {"[graphics]\ngfx_card = xwin\n", true},
        {"[graphics]\ngfx_card = XWNI\ngfx_card1 = XWIN\n", true},
    };
    for (const auto &c : cases) {
        set_config_data(c.config, static_cast<int>(std::strlen(c.config)));
        EXPECT_EQ(config_names_driver(x11), c.named) << c.config;
    }
    allegro_exit();
}
