// Allegro's configuration: checked before Allegro reads it, and the
// graphics driver it names.
#pragma once

#include <allegro.h>

#include <cstdio>

// The configuration files allegro_init will read (the first of Allegro's
// places that holds allegro.cfg or allegrorc, and the language text file
// it names) must be UTF-8 text of at most a megabyte; Allegro's reader
// spins for ever on some bytes. Otherwise one line on `err` naming the
// file and its fault, and false.
bool allegro_config_sound(FILE *err);

// The graphics drivers set_gfx_mode picks from; empty until allegro_init.
const _DRIVER_INFO *gfx_drivers_known();

// Allegro's configuration chooses the graphics driver: a gfx_card... entry
// names one of the `known` drivers. A name Allegro does not know gets one
// line on stderr and counts as not named, as Allegro then ignores it.
bool config_names_driver(const _DRIVER_INFO *known);
