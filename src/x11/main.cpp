// ripples: the interference of circular waves, in shades of grey.
// The run's order: the library, the dialogue, the screen, the tables, the
// frames, and the end.
#include <allegro.h>

#include <cstdio>

#include "core/arithmetic_check.h"
#include "core/dialogue.h"
#include "desktop/options.h"
#include "x11/allegro_config.h"
#include "x11/descriptors.h"
#include "x11/display.h"
#include "x11/front_end.h"
#include "x11/rest.h"
#include "x11/signals.h"
#include "x11/stack.h"
#include "x11/x_errors.h"

int main(int argc, char **argv)
{
    open_closed_standard_descriptors();
    if (!arithmetic_sound(stderr))
        return 1;
    Options options;
    int status = handle_options(argc, argv, stdout, stderr, &options);
    // A negative status lets the run go on; zero or more is the exit status, returned before
    // Allegro is started.
    if (status >= 0)
        return status;
    if (!enough_stack(stderr))
        return 1;
    read_allegro_text_as_bytes();
    hold_ending_signals();
    // allegro_init can succeed with a system driver other than X11's, and the calls below work on
    // the X display, so that ends the run too. The driver is looked at only once the start has
    // succeeded.
    if (allegro_init() != 0 || system_driver->id != SYSTEM_XWINDOWS) {
        if (!system_entry_refused())
            fprintf(stderr, "ripples: no display could be opened (is DISPLAY set?)\n");
        return 1;
    }
    lengthen_background_rests();
    catch_lost_display();
    catch_dialogue_signals();
    release_ending_signals();
    install_timer();
    dialogue(stdin, stdout, stderr);
    if (!prompts_written(stdout, stderr))
        return 1;
    if (!catch_stop_signals(display_connection()))
        return 1;
    neutralise_key_overrides();
    // Has to come before run_picture, which is handed watch_escape in x11_run_ends: that call
    // needs the keyboard installed.
    install_keyboard();
    return run_picture(options, x11_front_end(), x11_run_ends());
}
END_OF_MAIN()
