"""The Debian package, built with Debian's own tools from a clean copy of the
tree in a temporary directory (dpkg-buildpackage writes beside the tree it
builds), checked by lintian, desktop-file-validate and appstreamcli, and its
program run from the unpacked package. Nothing is installed on the system."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
BUILD = os.environ.get("RIPPLES_BUILD_DIR", os.path.join(ROOT, "build"))
ICON_SIZES = (32, 48, 64, 128)
NO_DISPLAY = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def clean_copy(dest):
    """The tracked files and the new ones git does not ignore: no build
    directories, no packaging left-overs."""
    listed = ["git", "-C", ROOT, "ls-files", "-z", "--cached", "--others", "--exclude-standard"]
    names = subprocess.run(listed, capture_output=True, check=True, timeout=60).stdout.decode().split("\0")
    for name in filter(None, names):
        src = os.path.join(ROOT, name)
        if os.path.isfile(src):  # not one deleted in the work tree
            os.makedirs(os.path.dirname(os.path.join(dest, name)), exist_ok=True)
            shutil.copy2(src, os.path.join(dest, name))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    return struct.unpack(">II", head[16:24])


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        tree = os.path.join(cls.work.name, "ripples")
        clean_copy(tree)
        jobs = min(8, os.cpu_count() or 1)
        log = os.path.join(cls.work.name, "build.log")
        with open(log, "w") as f:
            built = subprocess.run(["dpkg-buildpackage", "-b", "-us", "-uc"], cwd=tree, stdout=f,
                                   stderr=subprocess.STDOUT, timeout=900,
                                   env=dict(os.environ, DEB_BUILD_OPTIONS="nocheck parallel=%d" % jobs))
        if built.returncode != 0:
            with open(log) as f:
                tail = f.read()[-4000:]
            cls.work.cleanup()
            raise AssertionError("dpkg-buildpackage failed:\n" + tail)
        debs = [n for n in os.listdir(cls.work.name) if re.fullmatch(r"ripples_.*\.deb", n)]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.work.name, debs[0])
        cls.changes = cls.deb[:-len(".deb")] + ".changes"
        cls.root = os.path.join(cls.work.name, "unpacked")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True, timeout=60)
        fields = subprocess.run(["dpkg-deb", "-f", cls.deb, "Version"], capture_output=True, text=True,
                                check=True, timeout=60).stdout.strip()
        cls.upstream = fields.rsplit("-", 1)[0]
        cls.program = os.path.join(cls.root, "usr", "games", "ripples")
        metainfo = os.listdir(os.path.join(cls.root, "usr", "share", "metainfo"))
        assert len(metainfo) == 1, metainfo
        cls.metainfo = os.path.join(cls.root, "usr", "share", "metainfo", metainfo[0])
        cls.desktop = os.path.join(cls.root, "usr", "share", "applications", "ripples.desktop")

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def packaged_files(self):
        out = []
        for top, _, files in os.walk(self.root):
            out += [os.path.relpath(os.path.join(top, f), self.root) for f in files]
        return sorted(out)

    def test_lintian_finds_no_error_and_no_warning(self):
        # The .changes covers the package, its debug symbols and the build record.
        r = subprocess.run(["lintian", "--fail-on", "error,warning", "--pedantic", self.changes],
                           capture_output=True, text=True, timeout=600)
        complaints = [line for line in r.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(complaints, [])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_contents(self):
        expected = ["usr/games/ripples", "usr/share/man/man6/ripples.6.gz",
                    "usr/share/applications/ripples.desktop",
                    os.path.relpath(self.metainfo, self.root),
                    "usr/share/doc/ripples/changelog.Debian.gz", "usr/share/doc/ripples/copyright",
                    "usr/share/lintian/overrides/ripples"]
        expected += ["usr/share/icons/hicolor/%dx%d/apps/ripples.png" % (s, s) for s in ICON_SIZES]
        self.assertEqual(self.packaged_files(), sorted(expected))
        self.assertTrue(os.access(self.program, os.X_OK))
        for s in ICON_SIZES:
            icon = os.path.join(self.root, "usr/share/icons/hicolor/%dx%d/apps/ripples.png" % (s, s))
            self.assertEqual(png_size(icon), (s, s))

    def test_cmake_install_installs_the_same_files(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", BUILD, "--prefix", os.path.join(prefix, "usr")],
                           check=True, capture_output=True, timeout=60)
            installed = []
            for top, _, files in os.walk(prefix):
                installed += [os.path.relpath(os.path.join(top, f), prefix) for f in files]
        # Debian compresses the manual page, adds its own files and puts the
        # program where games go.
        packaged = [f[:-3] if f.endswith(".6.gz") else f.replace("usr/games/", "usr/bin/")
                    for f in self.packaged_files() if not f.startswith(("usr/share/doc/", "usr/share/lintian/"))]
        self.assertEqual(sorted(installed), packaged)

    def test_licence_file_is_the_copyright_files(self):
        with open(os.path.join(ROOT, "debian", "copyright")) as f:
            copyright = f.read()
        holder = re.search(r"^Files: \*\nCopyright: (.*)$", copyright, re.M).group(1)
        licence = copyright.rsplit("\nLicense: Expat\n", 1)[1]
        paragraphs = ["" if line == " ." else line[1:] for line in licence.rstrip("\n").split("\n")]
        with open(os.path.join(ROOT, "LICENSE")) as f:
            top = f.read()
        self.assertIn("Copyright " + holder + "\n", top)
        self.assertTrue(top.endswith("\n".join(paragraphs) + "\n"), "LICENSE and debian/copyright differ")

    def test_desktop_entry(self):
        r = subprocess.run(["desktop-file-validate", self.desktop], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertNotIn("error", r.stdout + r.stderr)
        with open(self.desktop) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Terminal"], "true", "the questions are asked in a terminal")
        self.assertIn("Game", entry["Categories"].split(";"))
        self.assertEqual(entry["Exec"], "ripples")  # found on the PATH, in /usr/games
        self.assertEqual(entry["Icon"], "ripples")

    def test_metainfo(self):
        # With the tool's defaults, network checks included: the file names
        # nothing remote (no screenshot on a host of its own), so nothing
        # there can pass merely because the network is absent.
        r = subprocess.run(["appstreamcli", "validate", "--pedantic", self.metainfo],
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertNotIn("P:", r.stdout)
        with open(self.metainfo) as f:
            self.assertIsNone(re.search(r"\b(https?|ftp)://", f.read()), "a remote address")
        component = ET.parse(self.metainfo).getroot()
        self.assertEqual(os.path.basename(self.metainfo), component.findtext("id") + ".metainfo.xml")
        self.assertEqual(component.findtext("launchable"), "ripples.desktop")
        self.assertEqual(component.find("releases/release").get("version"), self.upstream)

    def test_packaged_program_answers_its_options(self):
        cases = [  # arguments, exit status, standard output, standard error
            (["--help"], 0, re.compile(r"Usage: ripples .*man 6 ripples\n\Z", re.S), ""),
            (["--version"], 0, "ripples %s\n" % self.upstream, ""),
            (["--bogus"], 2, "", "ripples: unrecognized option '--bogus'\n"
                                 "Try 'ripples --help' for more information.\n"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                r = subprocess.run([self.program, *args], capture_output=True, text=True,
                                   stdin=subprocess.DEVNULL, env=NO_DISPLAY, timeout=30)
                self.assertEqual((r.returncode, r.stderr), (status, err))
                if isinstance(out, str):
                    self.assertEqual(r.stdout, out)
                else:
                    self.assertRegex(r.stdout, out)

    def test_manual_page_documents_the_options(self):
        page = os.path.join(self.root, "usr/share/man/man6/ripples.6.gz")
        shown = subprocess.run(["man", "-l", page], capture_output=True, text=True, check=True,
                               env=dict(os.environ, MANWIDTH="80"), timeout=60).stdout
        text = re.sub(".\b", "", shown)  # drop the overstrike of bold and underline
        options = text.split("\nOPTIONS\n", 1)[1].split("\nDIALOGUE\n", 1)[0]
        for option in ("-h, --help", "--version", "status 2"):
            self.assertIn(option, options)
        self.assertIn("ripples %s" % self.upstream, text.splitlines()[-1], "the footer's version")


if __name__ == "__main__":
    unittest.main()
