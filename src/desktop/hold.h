// A picture that flashes opens paused, its first frame on screen, until P.
#pragma once

#include <cstdio>

// After the tables are made and before the screen opens: the picture held
// when it flashes and flashing was not allowed, with one line on `err`
// saying how often it flashes and that P starts it, and the window's title
// saying so too. False, with one line on `err`, when there was no memory to
// check the picture.
bool hold_flashing_picture(bool allowed, FILE *err);

// Once the screen is open: the motion running, or, held, at the first frame
// the running picture shows.
void start_motion();

// The first P of a held picture: the window's title as usual again.
void motion_released();
