// A flashing picture held at its first frame.
#include "desktop/hold.h"

#include <allegro.h>

#include <cmath>

#include "core/flash.h"
#include "core/picture.h"
#include "desktop/frame.h"

namespace {

const char held_title[] = "ripples: paused, as the picture flashes (P starts it)";
bool held_now = false;

} // namespace

bool hold_flashing_picture(bool allowed, FILE *err)
{
    if (allowed)
        return true;
    const Flashing f = flash_check();
    if (!f.checked) {
        fprintf(err, "ripples: not enough memory to check whether the picture flashes\n");
        return false;
    }
    if (!f.flashes)
        return true;
    // In halves of a flash: a half rounds up, so that 3.5 never reads as 3.
    fprintf(
        err,
        "ripples: this picture flashes about %d times a second, which can cause seizures in people with "
        "photosensitive epilepsy: it opens paused, and P starts it (--allow-flashing starts it at once)\n",
        static_cast<int>(std::floor(f.rate + 0.5)));
    fflush(err);
    set_window_title(held_title); // named before its window is shown
    held_now = true;
    return true;
}

void start_motion()
{
    p = held_now ? 0 : 1;
    if (held_now)
        advance_phases(); // the frame loop draws without advancing while paused
}

void motion_released()
{
    if (!held_now)
        return;
    held_now = false;
    set_window_title("ripples");
}
