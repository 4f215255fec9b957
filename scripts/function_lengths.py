#!/usr/bin/env python3
"""Lists the functions longer than a limit, longest first.

Function extents come from Universal Ctags (`ctags`, with end lines); lambdas are counted as part
of the function they are written in. A function's length is its lines from the signature to the
closing brace. Exits 1 when a function is over the limit.

Usage: scripts/function_lengths.py [--limit N] [--root DIR] FOLDER...
"""
import argparse
import os
import shutil
import subprocess
import sys

SOURCE_SUFFIXES = (".cpp", ".cc", ".h", ".hpp")


def source_files(root, folders):
    for folder in folders:
        base = os.path.join(root, folder)
        for directory, _, names in os.walk(base):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root)


def function_extents(root, files):
    """(file, name, first line, last line) of every named function defined in `files`."""
    if not files:
        return
    command = ["ctags", "-x", "--languages=C++", "--kinds-C++=f", "--fields=+ne",
               "--_xformat=%F\t%n\t%e\t%{name}", "-L", "-"]
    listing = subprocess.run(command, cwd=root, input="\n".join(files), text=True,
                             capture_output=True, check=True).stdout
    for line in listing.splitlines():
        path, first, last, name = line.split("\t", 3)
        if name.startswith("__anon") or not last.isdigit():
            continue
        yield path, name, int(first), int(last)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=int, default=45)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    if shutil.which("ctags") is None:
        sys.exit("function_lengths: needs Universal Ctags (`ctags`) on the PATH")
    root = os.path.abspath(args.root)
    files = list(source_files(root, args.folders))
    long_ones = [(last - first + 1, path, first, name)
                 for path, name, first, last in function_extents(root, files)
                 if last - first + 1 > args.limit]
    for length, path, first, name in sorted(long_ones, reverse=True):
        print(f"{length:4d}  {path}:{first}  {name}")
    return 1 if long_ones else 0


if __name__ == "__main__":
    sys.exit(main())
