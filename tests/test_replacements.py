"""The program's own definitions of library functions against their list in
src/x11/replacements.h: every symbol the program's objects define that one
of the libraries it runs with defines too is listed there, every listed one
is defined, and the linked program holds each of them."""
import os
import re
import subprocess
import unittest

import harness

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
LIST = os.path.join(ROOT, "src", "x11", "replacements.h")
BUILD = os.environ.get("RIPPLES_BUILD_DIR", os.path.join(ROOT, "build"))
# The targets whose objects make up the program.
PROGRAM_TARGETS = ["ripples", "ripples_x11_objects", "ripples_desktop", "ripples_core"]
# The C++ runtime's own weak copies of templates the program instantiates
# too are no replacement of anything.
RUNTIME = re.compile(r"/lib(stdc\+\+|gcc_s)\.so")
GLOBAL_DEFINED = set("TDBRVWiu")


def listed():
    """The names before each file in the table headed "defined", up to the blank line."""
    names, inside = set(), False
    with open(LIST, encoding="utf-8") as f:
        for line in f:
            text = line[2:].strip() if line.startswith("//") else None
            if text is not None and text.startswith("defined "):
                inside = True
            elif inside and not text:
                break
            elif inside:
                first = re.match(r"(.*?)\s+\S+\.cpp\s", text).group(1) # the names, up to the file
                names.update(n.strip() for n in re.sub(r"\(.*?\)", "", first).split(","))
    return names


def nm(args, what):
    done = harness.run_command(["nm", *args], what, timeout=120, capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError("%s: %s" % (what, done.stderr))
    return {fields[-1].split("@")[0] for fields in (line.split() for line in done.stdout.split("\n"))
            if len(fields) >= 2 and fields[-2] in GLOBAL_DEFINED}


def program_objects():
    objects = []
    for target in PROGRAM_TARGETS:
        for top, _, files in os.walk(os.path.join(BUILD, "CMakeFiles", target + ".dir")):
            objects += [os.path.join(top, name) for name in files if name.endswith(".o")]
    return objects


def libraries():
    shown = harness.run_command(["ldd", harness.BINARY], "ldd", timeout=60, capture_output=True, text=True).stdout
    return [m.group(1) for m in re.finditer(r"=> (/\S+)", shown) if not RUNTIME.search(m.group(1))]


class Replacements(unittest.TestCase):
    def test_list_matches_the_definitions(self):
        if harness.EMULATOR:
            harness.not_for_this_build(self, "the libraries are the emulated system's")
        objects = program_objects()
        self.assertTrue(objects, "no objects of the program under " + BUILD)
        ours = nm(["--defined-only", *objects], "nm on the program's objects")
        theirs = set()
        for library in libraries():
            theirs |= nm(["-D", "--defined-only", library], "nm on " + library)
        self.assertEqual(sorted(ours & theirs), sorted(listed()),
                         "the library functions the program defines, against src/x11/replacements.h's list")
        linked = nm(["--defined-only", harness.BINARY], "nm on the program")
        self.assertEqual(sorted(listed() - linked), [], "listed but left out of the linked program")


if __name__ == "__main__":
    unittest.main()
