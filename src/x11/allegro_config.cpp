// Allegro's configuration: checked before Allegro reads it, and the
// graphics driver it names.
#include "allegro_config.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Allegro reads the whole file into memory: a configuration is a few
// lines, and a file much larger than this is no configuration at all.
static const off_t largest_config = 1024 * 1024;

// A file counts where Allegro's own file_exists counts it: anything that
// stat finds that is not a directory.
static bool present(const std::string &path)
{
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

static std::string executable_dir()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    path[n] = '\0';
    char *slash = strrchr(path, '/');
    return slash == nullptr ? "" : std::string(path, static_cast<size_t>(slash - path + 1));
}

// Where Allegro 4.4 looks for a resource file NAME (find_allegro_resource
// and the Unix system driver's find_resource), in its order: beside the
// executable, in $ALLEGRO, ~/NAME, then for a .cfg file ~/.BASErc, then
// /etc/NAME and /etc/BASErc. The first that exists is the one read.
static std::string allegro_resource(const std::string &name)
{
    if (name.find('/') != std::string::npos) // a path is taken as it is
        return present(name) ? name : "";
    const std::string base = name.substr(0, name.find('.'));
    const bool cfg = name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".cfg") == 0;
    std::vector<std::string> places = {executable_dir() + name};
    if (const char *dir = getenv("ALLEGRO"))
        places.push_back(std::string(dir) + "/" + name);
    if (const char *home = getenv("HOME")) {
        places.push_back(std::string(home) + "/" + name);
        if (cfg)
            places.push_back(std::string(home) + "/." + base + "rc");
    }
    places.push_back("/etc/" + name);
    if (cfg)
        places.push_back("/etc/" + base + "rc");
    const auto found = std::find_if(places.begin(), places.end(), present);
    return found == places.end() ? "" : *found;
}

// The length of the well-formed UTF-8 sequence at s (RFC 3629: at most
// four bytes, no overlong forms, no surrogates, nothing past U+10FFFF),
// or 0 when there is none. Allegro decodes the obsolete five- and six-byte
// forms too, and its width loop never ends on a character of 2^30 and up.
static size_t utf8_sequence(const unsigned char *s, size_t left)
{
    static const struct {
        unsigned char first_lo, first_hi, second_lo, second_hi;
        size_t length;
    } forms[] = {
        {0x01, 0x7f, 0, 0, 1},       {0xc2, 0xdf, 0x80, 0xbf, 2}, {0xe0, 0xe0, 0xa0, 0xbf, 3},
        {0xe1, 0xec, 0x80, 0xbf, 3}, {0xed, 0xed, 0x80, 0x9f, 3}, {0xee, 0xef, 0x80, 0xbf, 3},
        {0xf0, 0xf0, 0x90, 0xbf, 4}, {0xf1, 0xf3, 0x80, 0xbf, 4}, {0xf4, 0xf4, 0x80, 0x8f, 4},
    };
    for (const auto &f : forms) {
        if (s[0] < f.first_lo || s[0] > f.first_hi)
            continue;
        if (f.length > left)
            return 0;
        if (f.length > 1 && (s[1] < f.second_lo || s[1] > f.second_hi))
            return 0;
        for (size_t i = 2; i < f.length; i++)
            if (s[i] < 0x80 || s[i] > 0xbf)
                return 0;
        return f.length;
    }
    return 0; // a NUL, a continuation byte, or a lead byte UTF-8 does not have
}

// What is wrong with a configuration file, or "" when nothing is. Files
// that are not regular (a FIFO, a device) Allegro reads as empty.
static std::string config_fault(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1)
        return ""; // unreadable: Allegro reads nothing from it either
    struct stat st = {};
    std::string fault;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (st.st_size > largest_config) {
            fault = "larger than 1 MB, too large to be a configuration";
        } else {
            std::vector<unsigned char> text(static_cast<size_t>(st.st_size));
            size_t got = 0;
            while (got < text.size()) {
                const ssize_t n = read(fd, text.data() + got, text.size() - got);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            for (size_t at = 0; at < got && fault.empty();) {
                const size_t len = utf8_sequence(&text[at], got - at);
                if (len == 0) {
                    char what[80];
                    snprintf(what, sizeof what, "not UTF-8 text (byte 0x%02x at offset %zu)", text[at], at);
                    fault = what;
                }
                at += len;
            }
        }
    }
    close(fd);
    return fault;
}

// The value of [system] language in a configuration already found sound,
// split into lines and names as Allegro's reader does.
static std::string language_named(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "re");
    if (f == nullptr)
        return "";
    std::string section;
    std::string language;
    char line[4096];
    while (fgets(line, sizeof line, f) != nullptr) {
        const char *s = line;
        while (isspace(static_cast<unsigned char>(*s)))
            s++;
        const size_t name_len = strcspn(s, " \t\r\n=#");
        const std::string name(s, name_len);
        if (name.empty())
            continue;
        if (name[0] == '[') {
            section = name;
            continue;
        }
        if (strcasecmp(section.c_str(), "[system]") != 0 || strcasecmp(name.c_str(), "language") != 0)
            continue;
        s += name_len;
        s += strspn(s, " \t=");
        language.assign(s, strcspn(s, "\r\n"));
        while (!language.empty() && isspace(static_cast<unsigned char>(language.back())))
            language.pop_back();
    }
    fclose(f);
    for (char &c : language)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return language;
}

// Allegro's name for a language's text file: "en" is entext.cfg.
static std::string language_file(const std::string &language)
{
    const size_t slash = language.rfind('/');
    const std::string file = slash == std::string::npos ? language : language.substr(slash + 1);
    if (file.find('.') != std::string::npos)
        return language;
    const bool text = language.size() >= 4 && language.compare(language.size() - 4, 4, "text") == 0;
    return language + (text ? ".cfg" : "text.cfg");
}

static bool sound(const std::string &path, FILE *err)
{
    const std::string fault = path.empty() ? "" : config_fault(path);
    if (fault.empty())
        return true;
    fprintf(err, "ripples: %s: %s\n", path.c_str(), fault.c_str());
    return false;
}

bool allegro_config_sound(FILE *err)
{
    const std::string config = allegro_resource("allegro.cfg");
    if (!sound(config, err))
        return false;
    const std::string language = config.empty() ? "" : language_named(config);
    return language.empty() || sound(allegro_resource(language_file(language)), err);
}

const _DRIVER_INFO *gfx_drivers_known()
{
    return system_driver != nullptr && system_driver->gfx_drivers != nullptr ? system_driver->gfx_drivers()
                                                                             : _gfx_driver_list;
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
                get_config_string("graphics", names[i], ""), names[i]);
        warned = true;
    }
    free_config_entries(&names);
    return named;
}
