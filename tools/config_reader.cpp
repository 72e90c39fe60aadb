// Allegro's configuration reader alone, on one file, as allegro_init reads
// it: set_config_file, then a few look-ups. Exit status 0 once it is done;
// tools/config_fuzz.py runs it under a time limit.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2 || install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    set_config_file(argv[1]);
    const char **names = nullptr;
    const int n = list_config_entries("graphics", &names);
    free_config_entries(&names);
    const int id = get_config_id("graphics", "gfx_card", 0);
    const char *language = get_config_string("system", "language", "");
    printf("%d %d %s\n", n, id, language);
    return 0;
}
END_OF_MAIN()
