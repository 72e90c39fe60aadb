// Allegro's configuration: read safely, and the graphics driver it names.
#include "x11/allegro_config.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "desktop/printable.h"
#include "x11/replacements.h"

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

// The entry `name` of [graphics]: false where it is absent or reads as 0,
// as Allegro then goes on to the next; a driver Allegro does not know gets
// one line, however many entries name one.
static bool check_driver_entry(const char *name, const _DRIVER_INFO *known, bool *named)
{
    const int id = get_config_id("graphics", name, 0);
    if (id == 0)
        return false;
    for (int i = 0; known[i].driver != nullptr; i++)
        if (known[i].id == id) {
            *named = true;
            return true;
        }
    static bool warned;
    if (!warned)
        fprintf(stderr,
                "ripples: the Allegro configuration names an unknown graphics driver '%s' (%s); ignored\n",
                utf8_printable(get_config_string("graphics", name, "")).c_str(), name);
    warned = true;
    return true;
}

// Allegro takes its driver from the gfx_card entries it looks up by name,
// for the full screen (gfx_card) and for a window (gfx_cardw): BASE,
// BASE_WxHxD of the mode, BASE_Dbpp of its depth, then BASE1, BASE2, ... up
// to the first absent one past BASE1 (at most BASE254). Only those names are
// looked up, each a walk of the configuration, as Allegro's own are:
// listing the section's entries costs Allegro a time that grows with the
// square of their number. Of the modes' own names, the 320x200 mode's.
bool config_names_driver(const _DRIVER_INFO *known)
{
    static const char *const bases[] = {"gfx_card", "gfx_cardw"};
    static const int depths[] = {8, 15, 16, 24, 32};
    bool named = false;
    char name[32];
    for (const char *base : bases) {
        check_driver_entry(base, known, &named);
        snprintf(name, sizeof name, "%s_320x200x8", base);
        check_driver_entry(name, known, &named);
        for (int depth : depths) {
            snprintf(name, sizeof name, "%s_%dbpp", base, depth);
            check_driver_entry(name, known, &named);
        }
        for (int n = 1; n < 255; n++) {
            snprintf(name, sizeof name, "%s%d", base, n);
            if (!check_driver_entry(name, known, &named) && n > 1)
                break;
        }
    }
    return named;
}

// Allegro stores every positive [xkeymap] keycodeN (N an X keycode, 8 to
// 255) as that key's number and indexes its key table with it: a number
// past the table wrote over other memory. Such an entry is overridden with
// 0, which Allegro skips as if the entry were absent, in an override that
// Allegro never writes back into the user's file.
void neutralise_key_overrides()
{
    std::string cleared = "[xkeymap]\n";
    std::string first;
    int count = 0;
    for (int code = 0; code < 256; code++) {
        const std::string name = "keycode" + std::to_string(code);
        const int number = get_config_int("xkeymap", name.c_str(), -1);
        if (number < KEY_MAX)
            continue; // one of Allegro's keys, or none (0 and below it skips)
        if (count++ == 0)
            first = name + " = " + std::to_string(number);
        cleared += name + " = 0\n";
    }
    if (count == 0)
        return;
    override_config_data(cleared.data(), static_cast<int>(cleared.size()));
    const std::string more = count > 1 ? ", as are " + std::to_string(count - 1) + " more" : "";
    fflush(stdout);
    fprintf(
        stderr,
        "ripples: the Allegro configuration's [xkeymap] %s names no key of Allegro's (1 to %d); ignored%s\n",
        first.c_str(), KEY_MAX - 1, more.c_str());
}

// Allegro starts the system driver its [system] system entry names, and
// only its X11 one opens a display: another (NONE, whose timer is a null
// pointer) started, or a name it does not know failed allegro_init.
bool system_entry_refused()
{
    const int id = get_config_id("system", "system", SYSTEM_AUTODETECT);
    if (id == SYSTEM_AUTODETECT || id == SYSTEM_XWINDOWS)
        return false;
    fflush(stdout);
    fprintf(stderr,
            "ripples: the Allegro configuration's [system] system = '%s' names no driver that opens an X "
            "display\n",
            utf8_printable(get_config_string("system", "system", "")).c_str());
    return true;
}
