// Which window has the keys: the console for the questions, the picture's
// window once it shows.
#pragma once

void console_to_front(); // after allegro_init, whose window took the foreground
void picture_to_front(); // once a mode is set
