// Wave sets on both sides of the flash limit, as answered at the prompts,
// and whether each flashes. The unit tests judge the core's check by them;
// tests/test_flash_model.py judges them again from the model's frames.
#pragma once

struct FlashCase {
    bool flashes;
    const char *answers;
};

const FlashCase flash_cases[] = {
    // A positive fractional speed moves the offset by one sample more than
    // its whole part: the rings pass faster than the speed says.
    {true, "1 50 9 1.5 160 100"},
    {true, "1 50 11 1.5 160 100"},
    {true, "1 50 8 2.5 160 100"},
    {true, "1 50 6 1.01 160 100"},
    // A negative one moves by its whole part alone.
    {false, "1 50 13 -1.5 160 100"},
    {false, "1 50 13 -2.5 160 100"},
    {true, "1 50 13 -2 160 100"},
    // Amplitudes past the grey ramp: the colour index wraps.
    {true, "1 200 5 1 160 100"},
    {true, "1 200 3 2 160 100"},
    {true, "1 300 4 1 160 100"},
    {false, "1 120 5 2 160 100"},
    // A slow bright swell lifts a small fast wave out of the dark.
    {true, "2 100 1 1 160 100 12 20 1 160 100"},
    // Samples truncated to 12 steps of the ramp stay below a tenth of the
    // luminance; 13 reach it.
    {false, "1 13 12 1 160 100"},
    {false, "1 13 13 2 160 100"},
    {true, "1 14 12 1 160 100"},
    {true, "1 14 13 2 160 100"},
    {false, "2 7 12 1 100 100 7 12 1 220 100"},
    {true, "2 8 12 1 100 100 8 12 1 220 100"},
    // Frequencies that alias to a still picture.
    {false, "1 50 135 1 160 100"},
    {false, "1 50 270 1 160 100"},
    // Slow rings, and pictures the page offers.
    {false, "1 50 5 2 160 100"},
    {false, "1 50 5 -2 160 100"},
    {true, "2 40 12 2 100 100 40 12 2 220 100"},
    {true, "2 40 12 2 100 100 40 12 -2 220 100"},
    {false, "2 40 8 2 100 100 40 8 2 220 100"},
    {false, "5 25 8 2 220 100 25 8 -2 178.5 157.1 25 8 4 111.5 135.3 25 8 1 111.5 64.7 25 8 -1 178.5 42.9"},
    // Only the first ten slots move: fast waves in the last five stand still.
    {false,
     "11 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 "
     "200 12 2 160 100"},
    {true, "11 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 1 1 1 0 0 200 "
           "12 2 160 100 "
           "1 1 1 0 0"},
};
