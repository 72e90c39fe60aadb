"""The build's own sources through clang++ as well as the compiler that built
them: each file of a build's compile_commands.json that lies in this tree,
with its own flags, -fsyntax-only and -Werror, so that a warning only clang
gives fails the lint too.

    clang_warnings.py BUILD_DIR JOBS
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def check(entry):
    args = shlex.split(entry["command"])
    out = args.index("-o")
    # Allegro's XLOCK and XUNLOCK macros step a volatile counter, which
    # C++20 deprecates: Allegro's warning, not this program's.
    args = ["clang++"] + args[1:out] + args[out + 2:] + ["-fsyntax-only", "-Werror", "-Wno-deprecated-volatile"]
    r = subprocess.run(args, cwd=entry["directory"], capture_output=True, text=True, timeout=600)
    return entry["file"], r.returncode, r.stderr


def main(build, jobs):
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if os.path.abspath(e["file"]).startswith(ROOT + os.sep)
                   and not os.path.abspath(e["file"]).startswith(os.path.abspath(build) + os.sep)]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, status, err in pool.map(check, entries):
            if status != 0:
                failed += 1
                sys.stderr.write(err)
    if failed:
        sys.exit("clang_warnings.py: %d of %d files have warnings under clang++" % (failed, len(entries)))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
