"""The documents kept true to the tree: the guide's map names every tracked
file, the README quotes the Makefile's own package list, its tables are
whole, and the links between the documents reach their sections."""
import os
import re
import subprocess
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
GUIDE = os.path.join(ROOT, "doc", "DEVELOPMENT.md")
DOCUMENTS = ["README.md", "doc/DEVELOPMENT.md", "doc/MEASUREMENTS.md", "doc/HISTORY.md"]
# Files the map leaves out: inputs and pictures rather than sources.
UNMAPPED = re.compile(r"^(fuzz/corpus[^/]*/|docs/|data/icons/)")


def read(name):
    with open(os.path.join(ROOT, name), encoding="utf-8") as f:
        return f.read()


def anchors(text):
    """The anchors of a Markdown file's headings, as GitHub makes them."""
    out = set()
    for heading in re.findall(r"^#+ (.*)$", text, re.M):
        slug = re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
        out.add(slug)
    return out


class Documents(unittest.TestCase):
    def test_map_names_every_tracked_file(self):
        listed = subprocess.run(["git", "-C", ROOT, "ls-files"], capture_output=True, text=True, check=True,
                                timeout=60).stdout.split("\n")
        guide = read("doc/DEVELOPMENT.md")
        missing = [name for name in listed if name and not UNMAPPED.match(name) and "`%s`" % name not in guide]
        self.assertEqual(missing, [], "doc/DEVELOPMENT.md's map does not name these files: " + " ".join(missing))

    def test_readme_quotes_the_makefiles_run_packages(self):
        shown = subprocess.run(["make", "-s", "-C", ROOT, "packages"], capture_output=True, text=True, check=True,
                               timeout=60).stdout
        run = re.search(r"^run: (.*)$", shown, re.M).group(1)
        self.assertIn("the run tier is `%s`" % run, " ".join(read("README.md").split()))

    def test_tables_are_whole(self):
        # A row after a blank line starts a new table only with a header
        # and its rule; otherwise a blank line has cut a table in two.
        for name in DOCUMENTS:
            lines = read(name).split("\n")
            for i, line in enumerate(lines):
                if line.startswith("|") and i > 0 and not lines[i - 1].strip():
                    with self.subTest(document=name, line=i + 1):
                        self.assertRegex(lines[i + 1] if i + 1 < len(lines) else "", r"^\|[-| :]+\|$",
                                         "a table row with no table above it: " + line)

    def test_links_between_documents_reach_their_sections(self):
        for name in DOCUMENTS:
            here = os.path.dirname(name)
            for target, anchor in re.findall(r"\]\(([^)#\s]*\.md)?#([^)\s]+)\)", read(name)):
                path = os.path.normpath(os.path.join(here, target)) if target else name
                with self.subTest(document=name, link=target + "#" + anchor):
                    self.assertIn(anchor, anchors(read(path)))


if __name__ == "__main__":
    unittest.main()
