// The floor a frame of ripples stands on: only what the page design costs
// each frame (clear, 64,000 putpixel into the hidden page, the paced flip),
// with no waves to sum. Runs until Esc, or the close button.
#include <allegro.h>

#include "display.h"
#include "options.h"
#include "waves.h"

int main()
{
    if (allegro_init() != 0)
        return 1;
    install_timer();
    install_keyboard();
    Options one_to_one; // Allegro's own 320 x 200 mode, as ripples --scale 1
    one_to_one.scale = 1;
    choose_display(one_to_one);
    if (!display_setup())
        return 1;
    while (!key[KEY_ESC] && !close_requested) {
        clear(active_page);
        for (int rx = 0; rx < scrw; rx++)
            for (int ry = 0; ry < scrh; ry++)
                putpixel(active_page, rx, ry, (rx ^ ry) & 0xff);
        flip_pages();
    }
    return 0;
}
END_OF_MAIN()
