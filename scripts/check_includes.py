#!/usr/bin/env python3
"""Checks that folders depend one way: a model file includes only its own folder and the folders below it.

Order, bottom-up:
  platform < foundation < icons < track < switchwork < figures < layout < viewer3d < simulation
           < editing < mainwindow < app
- platform/ includes no subsystem folder.
- A ui/ folder may include any model folder, and ui/ folders of its own folder or below.
- app/ may include anything; tests, benches and fuzz targets are not checked.
Prints one line per offending include (file:line) and exits 1 when there is any.
"""
import pathlib
import re
import sys

ORDER = ["platform", "foundation", "icons", "track", "switchwork", "figures", "layout", "viewer3d",
         "simulation", "editing", "mainwindow", "app"]
RANK = {name: i for i, name in enumerate(ORDER)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def allowed(folder, in_ui, target):
    """Whether a file of `folder` (its ui/ part when in_ui) may include the path `target`."""
    parts = target.split("/")
    top = parts[0]
    if top not in RANK:
        return True  # a local header or a generated file
    target_ui = len(parts) > 2 and parts[1] == "ui"
    if folder == "app":
        return True
    if in_ui:
        return not target_ui or RANK[top] <= RANK[folder]
    if target_ui:
        return False
    return RANK[top] <= RANK[folder]


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = []
    for folder in ORDER:
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            rel = path.relative_to(root)
            in_ui = "ui" in rel.parts[1:-1]
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if m and not allowed(folder, in_ui, m.group(1)):
                    problems.append(f"{rel}:{number}: includes \"{m.group(1)}\", a folder above {folder}/"
                                    + ("/ui" if in_ui else ""))
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the folder order: " + " < ".join(ORDER))
        return 1
    print("folder order holds: " + " < ".join(ORDER))
    return 0


if __name__ == "__main__":
    sys.exit(main())
