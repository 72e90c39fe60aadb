// ripples on Windows: the run's order as on Linux, in the console it was
// started from (a console of its own when started by a double-click).
#include <cstdio>

#include "core/arithmetic_check.h"
#include "core/dialogue.h"
#include "desktop/options.h"
#include "windows/allegro_win.h"
#include "windows/console.h"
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
    return run_picture(options, windows_front_end(), windows_run_ends());
}
END_OF_MAIN()
