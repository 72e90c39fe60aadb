// Key events queued faster than Allegro reads them: all read at a frame's
// top, and an Esc among them kept.
#pragma once

// After install_keyboard: every press of Esc is noted, even one released
// before the frame loop looks at the keys.
void watch_escape();

// Reads every event the X server has sent by now through Allegro's own
// input handling; true once Esc has been pressed.
bool escape_after_backlog();
