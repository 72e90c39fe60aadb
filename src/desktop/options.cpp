// The command line: options, their values, the help and the version.
#include "desktop/options.h"

#include <cstring>

#include "desktop/printable.h"
#include "options_help.h"

#ifndef RIPPLES_VERSION
#error "RIPPLES_VERSION is set by the build from the project's version"
#endif

namespace {

const int exit_usage = 2; // an argument the program does not take

// The usage lines and the list of options come from doc/options.txt, as the
// manual page's and the README's do.
const char about[] = "Animate the interference of circular waves on a 320x200 screen, in grey.\n"
                     "\n"
                     "Asks on the terminal how many waves to show (up to 15) and, for each, its\n"
                     "amplitude, frequency, speed and centre; answers may be typed ahead on one\n"
                     "line, as in:  echo \"1 50 5 2 160 100\" | ripples\n"
                     "Then the picture runs on the X display, each of its pixels a sharp block\n"
                     "as large as the screen allows, black around it. Keys:\n"
                     "  P            pause or resume the motion\n"
                     "  Alt+Enter    switch between full screen and window (F11 too)\n"
                     "  Esc          end the program\n"
                     "\n"
                     "Options:\n";
const char manual[] = "\n"
                      "The manual: man 6 ripples\n";

// The help and the version are the program's whole output: a failed write
// (a full disk, a closed pipe) must not pass as success.
int written(FILE *out, FILE *err)
{
    if (fflush(out) != 0 || ferror(out)) {
        fprintf(err, "ripples: cannot write the output\n");
        return 1;
    }
    return 0;
}

// A whole number from 1 to the largest scale, in plain digits; 0 otherwise.
int scale_value(const char *text)
{
    int n = 0;
    for (const char *c = text; *c != '\0'; c++) {
        if (*c < '0' || *c > '9' || n > largest_scale)
            return 0;
        n = n * 10 + (*c - '0');
    }
    return n <= largest_scale ? n : 0;
}

bool aspect_value(const char *text, Aspect *aspect)
{
    if (strcmp(text, "square") == 0)
        *aspect = Aspect::square;
    else if (strcmp(text, "4:3") == 0)
        *aspect = Aspect::four_three;
    else
        return false;
    return true;
}

// The value of an option that takes one: "--name=value", or "--name" and
// the next argument, `next` (null at the end), which *used then counts.
// Null when `arg` is not that option; `missing` when no value follows.
const char missing[] = "";
const char *option_value(const char *name, const char *arg, const char *next, int *used)
{
    const size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0)
        return nullptr;
    if (arg[n] == '=')
        return arg + n + 1;
    if (arg[n] != '\0')
        return nullptr;
    if (next == nullptr)
        return missing;
    ++*used;
    return next;
}

int bad_value(FILE *err, const char *name, const char *wanted, const char *value)
{
    if (value == missing)
        fprintf(err, "ripples: %s takes %s\n", name, wanted);
    else
        fprintf(err, "ripples: %s takes %s, not '%s'\n", name, wanted, printable(value).c_str());
    return exit_usage;
}

} // namespace

int handle_options(int argc, char **argv, FILE *out, FILE *err, Options *options)
{
    // Like GNU programs, act on each argument as it comes: "--help --bogus"
    // helps, "--bogus --help" is an error.
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        const char *value = nullptr;
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            for (const char *part : {options_usage, about, options_list, manual})
                fputs(part, out);
            return written(out, err);
        }
        if (strcmp(arg, "--version") == 0) {
            fprintf(out, "ripples %s\n", RIPPLES_VERSION);
            return written(out, err);
        }
        if (strcmp(arg, "--fullscreen") == 0 || strcmp(arg, "--window") == 0) {
            options->presentation = arg[2] == 'f' ? Presentation::fullscreen : Presentation::window;
            options->presentation_chosen = true;
        } else if ((value = option_value("--scale", arg, next, &i)) != nullptr) {
            options->scale = scale_value(value);
            if (options->scale == 0)
                return bad_value(err, "--scale", "a whole number from 1 to 16", value);
        } else if ((value = option_value("--aspect", arg, next, &i)) != nullptr) {
            if (!aspect_value(value, &options->aspect))
                return bad_value(err, "--aspect", "square or 4:3", value);
        } else if (strcmp(arg, "--allow-flashing") == 0) {
            options->allow_flashing = true;
        } else {
            const bool option = arg[0] == '-' && arg[1] != '\0';
            fprintf(err, "ripples: %s '%s'\nTry 'ripples --help' for more information.\n",
                    option ? "unrecognized option" : "unexpected argument", printable(arg).c_str());
            return exit_usage;
        }
    }
    return -1;
}
