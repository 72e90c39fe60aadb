"""The options' three descriptions from doc/options.txt, the one place they are
written: --help's usage and list (a C++ header), the manual page (from
doc/ripples.6.in) and the README's table of options.

    options_doc.py header OPTIONS OUT
    options_doc.py man OPTIONS TEMPLATE VERSION OUT
    options_doc.py readme OPTIONS README       (rewrites the table in place)
"""
import re
import sys

KEYS = ("help", "readme", "man")
HELP_COLUMN = 19  # where the text of --help's list starts
README_HEAD = "| option | does |\n|--------|------|\n"


def parse(path):
    """The usage lines, the synopsis lines and the options, in order, each
    {"label", "name", "help", "readme", "man"}; a file that leaves one of
    them out is an error that names it."""
    usage, synopsis, options = [], [], []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("== "):
                label = line[3:].strip()
                name = re.search(r"--[a-z][a-z-]*", label)
                if name is None:
                    raise ValueError("%s:%d: no --name in '%s'" % (path, number, label))
                options.append({"label": label, "name": name.group(0), "help": [], "readme": [], "man": []})
                continue
            key, sep, text = line.partition(": ")
            if not sep:
                key, text = line.rstrip(":"), ""
            if key == "usage" and not options:
                usage.append(text)
            elif key == "synopsis" and not options:
                synopsis.append(text)
            elif key in KEYS and options:
                options[-1][key].append(text)
            else:
                raise ValueError("%s:%d: unexpected line '%s'" % (path, number, line))
    for option in options:
        for key in KEYS:
            if not option[key]:
                raise ValueError("%s: %s has no %s: line" % (path, option["name"], key))
        if len(option["readme"]) != 1:
            raise ValueError("%s: %s: the README's cell is one readme: line" % (path, option["name"]))
    if not usage or not synopsis:
        raise ValueError("%s: no usage: or synopsis: lines" % path)
    return usage, synopsis, options


def help_usage(usage):
    return "".join(("Usage: " if i == 0 else "       ") + line + "\n" for i, line in enumerate(usage))


def help_list(options):
    out = []
    for option in options:
        label = ("  " if option["label"].startswith("-h") else "      ") + option["label"]
        lines = option["help"]
        if len(label) + 1 > HELP_COLUMN:
            out.append(label)
        else:
            out.append(label.ljust(HELP_COLUMN) + lines[0])
            lines = lines[1:]
        out += [" " * HELP_COLUMN + line for line in lines]
    return "".join(line + "\n" for line in out)


def c_string(text):
    body = text.replace("\\", "\\\\").replace('"', '\\"')
    return "\n".join('    "%s\\n"' % line for line in body.split("\n")[:-1])


def header(options_path, out_path):
    usage, _, options = parse(options_path)
    text = ("// Made by tools/options_doc.py from doc/options.txt: edit that file.\n"
            "#pragma once\n\n"
            "constexpr char options_usage[] =\n%s;\n\n"
            "constexpr char options_list[] =\n%s;\n") % (c_string(help_usage(usage)), c_string(help_list(options)))
    write_if_changed(out_path, text)


def man(options_path, template_path, version, out_path):
    _, synopsis, options = parse(options_path)
    with open(template_path, encoding="utf-8") as f:
        page = f.read()
    entries = "".join(".TP\n" + "".join(line + "\n" for line in option["man"]) for option in options)
    for mark, text in (("@SYNOPSIS@\n", "".join(line + "\n" for line in synopsis)), ("@OPTIONS@\n", entries),
                       ("@PROJECT_VERSION@", version)):
        if mark not in page:
            raise ValueError("%s: no %s" % (template_path, mark.strip()))
        page = page.replace(mark, text)
    write_if_changed(out_path, page)


def readme_table(options):
    rows = []
    for option in options:
        label = "`%s`" % option["label"].replace("|", "\\|")
        rows.append("| %s | %s |\n" % (label, option["readme"][0]))
    return README_HEAD + "".join(rows)


def readme_split(text):
    """The README around its table of options: before, the table, after."""
    start = text.index(README_HEAD)
    end = start + len(README_HEAD)
    while text.startswith("|", end):
        end = text.index("\n", end) + 1
    return text[:start], text[start:end], text[end:]


def readme(options_path, readme_path):
    with open(readme_path, encoding="utf-8") as f:
        before, _, after = readme_split(f.read())
    write_if_changed(readme_path, before + readme_table(parse(options_path)[2]) + after)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    commands = {"header": (header, 2), "man": (man, 4), "readme": (readme, 2)}
    if len(sys.argv) < 2 or sys.argv[1] not in commands or len(sys.argv) != 2 + commands[sys.argv[1]][1]:
        sys.exit(__doc__)
    try:
        commands[sys.argv[1]][0](*sys.argv[2:])
    except (ValueError, OSError) as e:
        sys.exit("options_doc.py: %s" % e)
