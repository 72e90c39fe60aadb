// Whether the picture flashes, judged on its own frames by the general
// flash threshold of WCAG 2.3.1, before it is shown.
#pragma once

#include <cstdint>

constexpr int flash_frames = 140; // the frames judged: two seconds of ticks, each second from the first on
constexpr int flash_window = 70;  // one second of ticks
// A 10-degree field, WCAG's 341 x 256 of a 1024 x 768 screen, on the
// picture filling such a screen: the smallest the field can be in picture
// pixels, so the soonest warning.
constexpr int field_w = 106;
constexpr int field_h = 66;
constexpr int flashing_changes = 7; // more than three pairs of opposite changes in one second

struct Flashing {
    bool checked; // false where there was no memory to check the picture
    bool flashes; // flashing pixels cover more than a quarter of some field
    double rate;  // flashes a second that pixels covering more than a quarter of some field reach
    double area;  // the share of the picture's pixels that flash
};

// The frames the running picture shows first, from the phase offsets as
// they are (after reset_phases) through the tables of prepare_render; the
// offsets are left as they were. It takes about 1.9 MB while it runs.
Flashing flash_check();

// Per pixel, hts' order (column by column): the most changes that counted
// within one second, after flash_check.
const uint8_t *flash_changes();
