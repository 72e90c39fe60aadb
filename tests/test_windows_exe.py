"""The Windows zip as it is shipped, read back without running it: the
exe's resources (its manifest, its icon, its version), its header's least
Windows version against the README's and its imports, its symbols gone,
and the texts beside it as Windows text holding every licence."""
import os
import re
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

import harness
import wine

ZIP_DIR = os.path.dirname(wine.EXE)
HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "data", "icons")
OBJDUMP = "x86_64-w64-mingw32-objdump"
WINDRES = "x86_64-w64-mingw32-windres"
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

# The Windows versions a README may name, as a PE header's subsystem version.
WINDOWS_VERSIONS = {"Windows XP": (5, 2), "Windows Vista": (6, 0), "Windows 7": (6, 1), "Windows 8": (6, 2),
                    "Windows 8.1": (6, 3), "Windows 10": (10, 0)}
# Functions of Windows' DLLs that came after Vista, each with the first
# version that has it: none may be imported by an exe said to run on Vista.
AFTER_VISTA = {
    "GetSystemTimePreciseAsFileTime": "Windows 8", "WaitOnAddress": "Windows 8", "WakeByAddressSingle": "Windows 8",
    "CreateFile2": "Windows 8", "GetCurrentProcessorNumberEx": "Windows 7", "TryAcquireSRWLockExclusive": "Windows 7",
    "TryAcquireSRWLockShared": "Windows 7", "SetThreadDescription": "Windows 10", "GetDpiForWindow": "Windows 10",
    "SetProcessDpiAwarenessContext": "Windows 10", "SetThreadDpiAwarenessContext": "Windows 10",
    "GetDpiForMonitor": "Windows 8.1", "SetProcessDpiAwareness": "Windows 8.1", "SetCoalescableTimer": "Windows 8",
    "PrefetchVirtualMemory": "Windows 8", "DiscardVirtualMemory": "Windows 8.1",
}
MANIFEST_NS = {"asm1": "urn:schemas-microsoft-com:asm.v1", "asm3": "urn:schemas-microsoft-com:asm.v3",
               "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
               "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}


def tool(*args, text=True):
    return harness.run_command(list(args), capture_output=True, check=True, text=text).stdout


def resources():
    """{(type, name): data} from the exe, through windres's .res output:
    records of a header (data size, header size, type and name each a
    0xFFFF-led number or a UTF-16 string, then 16 bytes of versions and
    flags) and the data, each part aligned to 4 bytes."""
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "ripples.res")
        tool(WINDRES, "-i", wine.EXE, "-O", "res", "-o", out)
        with open(out, "rb") as f:
            res = f.read()

    def ident(at):
        if res[at:at + 2] == b"\xff\xff":
            return struct.unpack("<H", res[at + 2:at + 4])[0], at + 4
        end = at
        while res[end:end + 2] != b"\0\0":
            end += 2
        return res[at:end].decode("utf-16-le"), end + 2
    found, at = {}, 0
    while at < len(res):
        size, head = struct.unpack("<II", res[at:at + 8])
        kind, after = ident(at + 8)
        name, _ = ident(after)
        if size:
            found[(kind, name)] = res[at + head:at + head + size]
        at += head + size + (-size % 4)
    return found


def png_grey(path):
    """The Linux icon's pixels, as ImageMagick reads them."""
    return tool("convert", path, "-depth", "8", "gray:-", text=False)


def icon_grey(dib):
    """An icon's 32-bit bitmap as grey levels from the top row down, and its
    size; every pixel must be opaque and grey."""
    head, w, h2, _, bits = struct.unpack("<IiiHH", dib[:16])
    assert (head, bits, h2 % 2) == (40, 32, 0), "not a 32-bit icon bitmap"
    h = h2 // 2
    rows = [dib[head + y * w * 4:head + (y + 1) * w * 4] for y in range(h)]
    grey = bytearray()
    for row in reversed(rows):
        for x in range(w):
            b, g, r, a = row[4 * x:4 * x + 4]
            assert b == g == r and a == 255, "icon pixel %d is not opaque grey: %r" % (x, (b, g, r, a))
            grey.append(g)
    return (w, h), bytes(grey)


def windows_text(name):
    with open(os.path.join(ZIP_DIR, name), "rb") as f:
        return f.read()


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.found = resources()

    def test_manifest_declares_per_monitor_dpi_awareness(self):
        manifest = ET.fromstring(self.found[(RT_MANIFEST, 1)])
        settings = manifest.find("asm3:application/asm3:windowsSettings", MANIFEST_NS)
        self.assertIsNotNone(settings, "no windowsSettings in the manifest")
        self.assertEqual(settings.findtext("ws2005:dpiAware", namespaces=MANIFEST_NS).strip(), "true/pm")
        awareness = settings.findtext("ws2016:dpiAwareness", namespaces=MANIFEST_NS)
        self.assertEqual([a.strip() for a in awareness.split(",")], ["PerMonitorV2", "PerMonitor"])
        level = manifest.find("asm3:trustInfo/asm3:security/asm3:requestedPrivileges/asm3:requestedExecutionLevel",
                              MANIFEST_NS)
        self.assertEqual(level.get("level"), "asInvoker")

    def test_icon_is_the_linux_icon(self):
        # Allegro's window class loads the icon named allegro_icon; named
        # entries come before numbered ones, so Explorer shows it too.
        groups = [name for kind, name in self.found if kind == RT_GROUP_ICON]
        self.assertEqual(groups, ["ALLEGRO_ICON"])
        group = self.found[(RT_GROUP_ICON, "ALLEGRO_ICON")]
        count = struct.unpack("<H", group[4:6])[0]
        sizes = set()
        for i in range(count):
            w, h, _, _, _, _, _, number = struct.unpack("<BBBBHHIH", group[6 + 14 * i:6 + 14 * (i + 1)])
            (iw, ih), grey = icon_grey(self.found[(RT_ICON, number)])
            self.assertEqual((iw, ih), (w, h))
            self.assertEqual(grey, png_grey(os.path.join(ICONS, str(w), "ripples.png")),
                             "the %dx%d icon is not the Linux one" % (w, h))
            sizes.add(w)
        self.assertEqual(sizes, {int(d) for d in os.listdir(ICONS)})

    def test_version_is_the_programs(self):
        version = harness.run_command([harness.BINARY, "--version"], capture_output=True,
                                      text=True).stdout.split()[-1]
        rc = tool(WINDRES, "-i", wine.EXE, "-O", "rc")
        quad = ", ".join((version.split(".") + ["0", "0", "0"])[:4])
        fixed = dict(re.findall(r"^ (FILEVERSION|PRODUCTVERSION) (.*)$", rc, re.M))
        self.assertEqual(fixed, {"FILEVERSION": quad, "PRODUCTVERSION": quad})
        values = dict(re.findall(r'^\s+VALUE "(\w+)", "(.*)"$', rc, re.M))
        self.assertEqual((values.get("FileVersion"), values.get("ProductVersion"), values.get("OriginalFilename")),
                         (version, version, "ripples.exe"))


class Header(unittest.TestCase):
    def test_least_windows_is_the_readmes(self):
        readme = windows_text("README.txt").decode("ascii")
        said = re.search(r"from (Windows [\w.]+) on", readme.replace("\r\n", " "))
        self.assertIsNotNone(said, "README.txt names no least Windows version")
        least = WINDOWS_VERSIONS[said.group(1)]
        header = tool(OBJDUMP, "-p", wine.EXE)
        fields = dict(re.findall(r"^(Major\w+Version|Minor\w+Version)\s+(\d+)", header, re.M))
        for kind in ("Subsystem", "OSystem"):  # objdump's names for the two
            self.assertEqual((int(fields["Major%sVersion" % kind]), int(fields["Minor%sVersion" % kind])), least,
                             "the header's %s version against README.txt's %s" % (kind, said.group(1)))
        imported = set(re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\w+)$", header, re.M))
        self.assertIn("GetTickCount64", imported, "the import table was not read")
        later = {f: AFTER_VISTA[f] for f in imported & AFTER_VISTA.keys()
                 if WINDOWS_VERSIONS[AFTER_VISTA[f]] > least}
        self.assertEqual(later, {}, "imported, but newer than %s" % said.group(1))

    def test_symbols_stripped(self):
        sections = re.findall(r"^\s*\d+ (\S+)", tool(OBJDUMP, "-h", wine.EXE), re.M)
        self.assertEqual([s for s in sections if s.startswith(".debug")], [])
        symbols = subprocess.run(["x86_64-w64-mingw32-nm", wine.EXE], capture_output=True, text=True)
        self.assertEqual(symbols.stdout, "")
        self.assertIn("no symbols", symbols.stderr)


class Texts(unittest.TestCase):
    def test_every_line_ends_cr_lf(self):
        for name in ("README.txt", "LICENSE.txt"):
            with self.subTest(name):
                text = windows_text(name)
                self.assertTrue(text.endswith(b"\r\n"), "the last line does not end CR LF")
                self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), "a line ends LF alone")
                self.assertEqual(text.count(b"\r"), text.count(b"\r\n"), "a CR stands alone")

    def test_licence_holds_every_licence_built_in(self):
        text = windows_text("LICENSE.txt").decode("utf-8-sig").replace("\r\n", "\n")
        cases = [
            ("ripples", "Permission is hereby granted, free of charge, to any person obtaining a"),
            ("Allegro's giftware licence", "Allegro is gift-ware."),
            ("mingw-w64's runtime", "Files: mingw-w64-crt/crt/*"),
            ("winpthreads", "Files: mingw-w64-libraries/winpthreads/*"),
            ("the GCC Runtime Library Exception", "GCC RUNTIME LIBRARY EXCEPTION\n\nVersion 3.1, 31 March 2009"),
            ("the exception's grant", "You have permission to propagate a work of Target Code formed by"),
            ("the GPL it adds to", "GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"),
        ]
        for what, line in cases:
            with self.subTest(what):
                self.assertTrue(line in text, "LICENSE.txt lacks %s: %r" % (what, line))


if __name__ == "__main__":
    unittest.main()
