#include "options.h"

#include <cstring>

#ifndef RIPPLES_VERSION
#error "RIPPLES_VERSION is set by the build from the project's version"
#endif

namespace {

const int exit_usage = 2; // an argument the program does not know

const char usage[] = "Usage: ripples [--help | --version]\n"
                     "Animate the interference of circular waves on a 320x200 screen, in grey.\n"
                     "\n"
                     "Asks on the terminal how many waves to show (up to 15) and, for each, its\n"
                     "amplitude, frequency, speed and centre; answers may be typed ahead on one\n"
                     "line, as in:  echo \"1 50 5 2 160 100\" | ripples\n"
                     "Then the picture runs on the X display. Keys:\n"
                     "  P    pause or resume the motion\n"
                     "  Esc  end the program\n"
                     "\n"
                     "Options:\n"
                     "  -h, --help     show this help and exit\n"
                     "      --version  show the version and exit\n"
                     "\n"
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

} // namespace

int handle_options(int argc, char **argv, FILE *out, FILE *err)
{
    if (argc < 2)
        return -1;
    // Like GNU programs, act on the first argument: "--help --bogus" helps,
    // "--bogus --help" is an error.
    const char *arg = argv[1];
    if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
        fputs(usage, out);
        return written(out, err);
    }
    if (strcmp(arg, "--version") == 0) {
        fprintf(out, "ripples %s\n", RIPPLES_VERSION);
        return written(out, err);
    }
    bool option = arg[0] == '-' && arg[1] != '\0';
    fprintf(err, "ripples: %s '%s'\nTry 'ripples --help' for more information.\n",
            option ? "unrecognized option" : "unexpected argument", arg);
    return exit_usage;
}
