// Allegro for the Windows program: a console program's own main, so that
// the dialogue runs in the console it starts from. (ALLEGRO_STATICLINK, for
// the static liballeg.a, comes from the build.)
#pragma once

#define ALLEGRO_USE_CONSOLE
#include <allegro.h>
