// Allegro's configuration reader alone, on one file, as allegro_init reads
// it: set_config_file, then a few look-ups; with --bytes, Allegro's text
// set to single bytes first, as the program sets it. Exit status 0 once it
// is done; tools/config_fuzz.py runs it under a time limit.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    const bool bytes = argc == 3 && strcmp(argv[1], "--bytes") == 0;
    if (argc != 2 + static_cast<int>(bytes))
        return 2;
    if (bytes)
        set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    set_config_file(argv[argc - 1]);
    const char **names = nullptr;
    const int n = list_config_entries("graphics", &names);
    free_config_entries(&names);
    const int id = get_config_id("graphics", "gfx_card", 0);
    const char *language = get_config_string("system", "language", "");
    printf("%d %d %s\n", n, id, language);
    return 0;
}
END_OF_MAIN()
