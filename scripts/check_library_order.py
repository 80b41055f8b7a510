#!/usr/bin/env python3
"""Checks the built folder libraries for calls upward: a symbol one library leaves undefined that only a
library above it defines. The link of a program catches such a call only when the defining object was not
pulled in already; this check reads every archive's symbol table (nm), so it catches each one.

Arguments: the archives, libkavro_<folder>.a and libkavro_<folder>_ui.a. A library may use the model
libraries of its own folder and below, and a ui library also the ui libraries of its own folder and below.
Prints one block per offending pair of libraries and exits 1 when there is any.
"""
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_includes import ORDER, RANK  # noqa: E402

ARCHIVE = re.compile(r"libkavro_([a-z0-9]+?)(_ui)?\.a$")


def symbols(archive):
    """(defined, undefined) global symbol names of an archive, mangled."""
    out = subprocess.run(["nm", "--format=posix", str(archive)], capture_output=True, text=True,
                         check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        if fields[1] in "TDBRVWuiG":
            defined.add(fields[0])
        elif fields[1] in "Uw":
            undefined.add(fields[0])
    return defined, undefined - defined


def may_use(user, owner):
    (user_folder, user_ui), (owner_folder, owner_ui) = user, owner
    return RANK[owner_folder] <= RANK[user_folder] and (user_ui or not owner_ui)


def main(paths):
    libraries = {}
    for path in paths:
        m = ARCHIVE.search(path)
        if not m or m.group(1) not in RANK:
            print(f"not a folder library: {path}")
            return 2
        libraries[(m.group(1), bool(m.group(2)))] = symbols(path)
    name = lambda lib: f"kavro_{lib[0]}" + ("_ui" if lib[1] else "")
    problems = 0
    for user, (_, undefined) in libraries.items():
        upward = {}
        for symbol in undefined:
            owners = [lib for lib, (defined, _) in libraries.items() if symbol in defined]
            if owners and not any(may_use(user, owner) for owner in owners):
                upward.setdefault(name(owners[0]), []).append(symbol)
        for owner, found in sorted(upward.items()):
            problems += len(found)
            demangled = subprocess.run(["c++filt"], input="\n".join(sorted(found)), capture_output=True,
                                       text=True).stdout.splitlines()
            print(f"{name(user)} calls up into {owner}:")
            for symbol in demangled:
                print(f"    {symbol}")
    if problems:
        print(f"{problems} symbol(s) used against the folder order: " + " < ".join(ORDER))
        return 1
    print(f"{len(libraries)} libraries, no call upward: " + " < ".join(ORDER))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
