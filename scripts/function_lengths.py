#!/usr/bin/env python3
"""Lists the functions longer than a limit, longest first.

Function extents come from Universal Ctags (`ctags`, with end lines); lambdas are counted as part
of the function they are written in. A function's length is its lines from the signature to the
closing brace. Exits 1 when a function is over the limit and not a known exception.

Known exceptions ("FILE FUNCTION", one a line, each with its reason above it) are read from
--exceptions; an entry that is no longer over the limit is named so it can be taken off the list.

Usage: scripts/function_lengths.py [--limit N] [--root DIR] [--exceptions FILE] FOLDER...
The check CTest runs (functions.length): scripts/function_lengths.py --exceptions
scripts/function-lengths/exceptions.txt app engine/core hub catalogue content localization interaction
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


def exception_entries(path):
    """The (file, function) pairs of an exceptions list; comments and blank lines skipped."""
    if not path:
        return set()
    entries = set()
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.split("#", 1)[0].strip()
            if line:
                file, function = line.split()
                entries.add((file, function))
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=int, default=30)
    parser.add_argument("--exceptions", help="list of known long functions: FILE FUNCTION a line")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    if shutil.which("ctags") is None:
        sys.exit("function_lengths: needs Universal Ctags (`ctags`) on the PATH")
    root = os.path.abspath(args.root)
    files = list(source_files(root, args.folders))
    known = exception_entries(args.exceptions)
    long_ones = [(last - first + 1, path, first, name)
                 for path, name, first, last in function_extents(root, files)
                 if last - first + 1 > args.limit]
    failures = 0
    for length, path, first, name in sorted(long_ones, reverse=True):
        is_known = (path, name) in known
        failures += not is_known
        print(f"{length:4d}  {path}:{first}  {name}{'  (known exception)' if is_known else ''}")
    for path, name in sorted(known - {(path, name) for _, path, _, name in long_ones}):
        print(f"{args.exceptions}: {path} {name} is no longer over {args.limit} lines: take it off the list")
    if failures:
        print(f"function_lengths: {failures} function(s) over {args.limit} lines")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
