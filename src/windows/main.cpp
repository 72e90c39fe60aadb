// ripples on Windows: the run's order as on Linux, in the console it was
// started from (a console of its own when started by a double-click).
#include <cstdio>

#include "core/arithmetic_check.h"
#include "core/dialogue.h"
#include "core/render.h"
#include "core/waves.h"
#include "desktop/frame.h"
#include "desktop/hold.h"
#include "desktop/options.h"
#include "windows/allegro_win.h"
#include "windows/console.h"
#include "windows/display.h"
#include "windows/foreground.h"
#include "windows/front_end.h"

int main(int argc, char **argv)
{
    if (!arithmetic_sound(stderr))
        return 1;
    Options options;
    int status = handle_options(argc, argv, stdout, stderr, &options);
    if (status >= 0)
        return status;
    catch_console_events();
    if (allegro_init() != 0) {
        fprintf(stderr, "ripples: Allegro could not start: %s\n", allegro_error);
        return 1;
    }
    install_timer();
    console_to_front();
    dialogue(stdin, stdout, stderr);
    if (!prompts_written(stdout, stderr))
        return 1;
    catch_picture_events();
    if (install_keyboard() != 0) {
        fprintf(stderr, "ripples: no keyboard: %s\n", allegro_error);
        return 1;
    }
    build_tables();
    reset_phases();
    prepare_render();
    if (!hold_flashing_picture(options.allow_flashing, stderr))
        return 1;
    choose_display(options);
    if (!display_setup()) {
        fprintf(stderr, "ripples: cannot set the graphics mode: %s\n", allegro_error);
        return 1;
    }
    start_motion();
    const LoopEnd ended = frame_loop(windows_front_end());
    if (console_ending != 0) {
        allegro_exit(); // the screen given back before the line
        end_by_console_event();
    }
    if (ended == LoopEnd::mode_lost) {
        fprintf(stderr, "ripples: cannot set the graphics mode: %s\n", allegro_error);
        return 1;
    }
    return 0;
}
END_OF_MAIN()
