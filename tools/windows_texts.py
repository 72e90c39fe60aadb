"""The texts of the Windows zip, README.txt and LICENSE.txt, with CR LF line
ends (Notepad before Windows 10 1809 shows LF-only text as one line).
LICENSE.txt holds every licence of what ripples.exe is made of: the
program's own (data/windows/LICENSE.txt), Allegro's, Debian's copyright
file of the mingw-w64 runtime, and for GCC's runtime libraries the GCC
Runtime Library Exception (cut from Debian's copyright file of GCC for
mingw-w64) and the GPL version 3 it adds to.

    python3 tools/windows_texts.py OUTDIR ALLEGRO_LICENSE
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTS = os.path.join(HERE, "..", "data", "windows")
MINGW_COPYRIGHT = "/usr/share/doc/mingw-w64-common/copyright"
GCC_COPYRIGHT = "/usr/share/doc/gcc-mingw-w64-base/copyright"
GPL3 = "/usr/share/common-licenses/GPL-3"
EXCEPTION_FIRST = "GCC RUNTIME LIBRARY EXCEPTION"
EXCEPTION_LAST = "requirements of the license of GCC."


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def runtime_exception():
    """The exception's text, from its title to its last sentence."""
    text = read(GCC_COPYRIGHT)
    first = text.index(EXCEPTION_FIRST)
    last = text.index(EXCEPTION_LAST, first) + len(EXCEPTION_LAST)
    return text[first:last] + "\n"


def section(title, body):
    rule = "=" * len(title)
    return "\n\n%s\n%s\n\n%s" % (title, rule, body.strip("\n") + "\n")


def licence(allegro_licence):
    return (read(os.path.join(TEXTS, "LICENSE.txt"))
            + section("Allegro 4.4", read(allegro_licence))
            + section("mingw-w64 runtime and winpthreads", read(MINGW_COPYRIGHT))
            + section("GCC runtime libraries (libgcc, libstdc++): the GCC Runtime Library Exception",
                      runtime_exception())
            + section("GCC runtime libraries: the GNU General Public License, version 3", read(GPL3)))


def write_crlf(path, text):
    """With a byte order mark where the text is not ASCII alone, which is
    how Notepad tells UTF-8 apart."""
    encoding = "ascii" if text.isascii() else "utf-8-sig"
    with open(path, "w", encoding=encoding, newline="\r\n") as f:
        f.write(text.replace("\r\n", "\n"))


def main():
    out, allegro_licence = sys.argv[1:3]
    write_crlf(os.path.join(out, "README.txt"), read(os.path.join(TEXTS, "README.txt")))
    write_crlf(os.path.join(out, "LICENSE.txt"), licence(allegro_licence))


if __name__ == "__main__":
    main()
