// Allegro's configuration: read safely, and the graphics driver it names.
#include "allegro_config.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "printable.h"
#include "replacements.h"

// Allegro's UTF-8 decoder takes the obsolete five- and six-byte forms, and
// its loop that measures a character for writing it back never ends on one
// of 2^30 and up: a configuration file holding such bytes kept allegro_init
// spinning before the first question. Read as single bytes, every file
// Allegro finds is read to its end. Allegro alone looks for its files and
// reads them (FIFOs and devices it takes as empty, by their size).
void read_allegro_text_as_bytes()
{
    set_uformat(U_ASCII);
}

using FileSize = uint64_t (*)(const char *);

// Allegro reads a configuration file (allegro.cfg or allegrorc, and its
// language's text file) in load_config_file: as many bytes as file_size_ex
// gives, through a packfile reader that asks again for ever for bytes that
// never come. A file that holds fewer bytes than its size (sysfs says 4096
// for each of its files) kept allegro_init spinning. Allegro asks for the
// size first, of the very file it will read; this definition in the program
// is found before liballeg's, so it answers there: a file whose last byte
// cannot be read has size 0, and Allegro reads it as empty, as it reads a
// FIFO or a device (stat gives them size 0). Opened without waiting, and
// only once the real size says it is a file with bytes in it.
extern "C" uint64_t file_size_ex(const char *filename)
{
    static const FileSize real = real_function<FileSize>("file_size_ex");
    const uint64_t size = real(filename);
    if (size == 0)
        return 0;
    char name[1024];
    const int fd = open(uconvert_tofilename(filename, name), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1)
        return size; // Allegro's own open fails the same way, and reads nothing
    struct stat st = {};
    char last = 0;
    const bool whole = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       static_cast<uint64_t>(st.st_size) == size && pread(fd, &last, 1, st.st_size - 1) == 1;
    close(fd);
    return whole ? size : 0;
}

const _DRIVER_INFO *gfx_drivers_known()
{
    return system_driver != nullptr && system_driver->gfx_drivers != nullptr ? system_driver->gfx_drivers()
                                                                             : _gfx_driver_list;
}

// Allegro's strings are single bytes (Latin-1) here: as UTF-8, then
// printable.
static std::string utf8_printable(const char *text)
{
    char utf8[1024];
    return printable(uconvert(text, U_ASCII, utf8, U_UTF8, sizeof utf8));
}

static bool known_driver(int id, const _DRIVER_INFO *known)
{
    for (int i = 0; known[i].driver != nullptr; i++)
        if (known[i].id == id)
            return true;
    return false;
}

// Allegro takes its driver from any gfx_card... entry of its configuration
// (gfx_card, gfx_cardw, gfx_card_320x200x8, gfx_card1, ...); an entry that
// reads as 0 names none.
bool config_names_driver(const _DRIVER_INFO *known)
{
    const char **names = nullptr;
    const int n = list_config_entries("graphics", &names);
    bool named = false;
    for (int i = 0; i < n; i++) {
        if (strncmp(names[i], "gfx_card", 8) != 0)
            continue;
        const int id = get_config_id("graphics", names[i], 0);
        if (id == 0)
            continue;
        if (known_driver(id, known)) {
            named = true;
            continue;
        }
        static bool warned; // one line, however many entries are wrong
        if (!warned)
            fprintf(
                stderr,
                "ripples: the Allegro configuration names an unknown graphics driver '%s' (%s); ignored\n",
                utf8_printable(get_config_string("graphics", names[i], "")).c_str(),
                utf8_printable(names[i]).c_str());
        warned = true;
    }
    free_config_entries(&names);
    return named;
}
