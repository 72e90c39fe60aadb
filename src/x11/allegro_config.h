// Allegro's configuration: read safely, and the graphics driver it names.
#pragma once

#include <allegro.h>

// Before allegro_init: Allegro's text as single bytes (U_ASCII), so that
// no byte of a configuration file can keep its reader from ending. Text
// beyond ASCII in Allegro's strings is then Latin-1.
void read_allegro_text_as_bytes();

// The graphics drivers set_gfx_mode picks from; empty until allegro_init.
const _DRIVER_INFO *gfx_drivers_known();

// Allegro's configuration chooses the graphics driver: a gfx_card entry
// Allegro reads names one of the `known` drivers. A name Allegro does not
// know gets one line on stderr and counts as not named, as Allegro then
// ignores it.
bool config_names_driver(const _DRIVER_INFO *known);

// Before install_keyboard: [xkeymap] keycodeN entries past Allegro's key
// table read as absent, with one line on stderr.
void neutralise_key_overrides();

// After allegro_init failed or started a driver that is not X11's: true,
// with one line on stderr, where the [system] system entry named it.
bool system_entry_refused();
